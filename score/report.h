// The text report of a scoring run: summary, wrong cases, survivors, matrix.
#ifndef SCORE_REPORT_H
#define SCORE_REPORT_H

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "score/analysis.h"
#include "score/case_file.h"
#include "score/runner.h"
#include "score/scoring.h"

struct ReportStyle {
  bool colour = false;    // ANSI colours, for a terminal
  bool analyses = false;  // the analyses after the matrix (-v)
};

// One analysis for people: "redundant" and "line-3 (within corner), ...".
struct AnalysisLine {
  std::string label;
  std::string text;
};

// "exposed 11 of 13 faulty implementations · 24 cases, 2 wrong".
[[nodiscard]] std::string SummaryLine(const Score& score);

// The summary line; each wrong case with its name, place, input (escaped as
// in a case file), expected answer and what the reference did; the
// implementations no case exposes; then one line of the matrix per case, a
// mark under each implementation 1 to 13. Control bytes of names and file
// names are escaped, and a name over 40 columns is cut in the matrix.
void WriteTextReport(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score, ReportStyle style);

// The five analyses, named by their cases' names, in a fixed order; each
// text says "none" when its list is empty.
[[nodiscard]] std::vector<AnalysisLine> AnalysisLines(std::span<const TestCase> cases,
                                                      const Score& score, const Analysis& analysis);

// The matrix's mark for one run: '-' across a wrong case, '.' where the case
// does not expose the implementation, otherwise how it did ('x' a wrong
// answer, 'C' a crash, 'T' a time-out, 'E' an exit status, 'O' the output
// cap, 'N' not started).
[[nodiscard]] char MatrixMark(const CaseScore& row, const RunResult& run, std::size_t impl);

// What a run answered, for people: a position word, "nothing", or the output
// quoted with its odd bytes escaped, then how it ended when not with status 0.
[[nodiscard]] std::string DescribeAnswer(const RunResult& run);

#endif  // SCORE_REPORT_H
