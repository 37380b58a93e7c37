// The reports of one scoring run, in each format locate-score writes, over the
// same collected results.
#ifndef SCORE_REPORTS_H
#define SCORE_REPORTS_H

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score/analysis.h"
#include "score/case_file.h"
#include "score/report.h"
#include "score/runner.h"
#include "score/scoring.h"

enum class Format { Text, Json, MutationReport, Markdown, Tap, Junit, Github, Html };

// The format a --format word names ("text", "json", "mutation-report",
// "markdown", "tap", "junit", "github", "html"), or nothing for another word.
[[nodiscard]] std::optional<Format> FormatNamed(std::string_view word);

// Everything one run found: the cases, their runs (runs[i] belongs to
// cases[i]), the score and its analyses, and the --min-exposed it is judged
// by. A run stopped by malformed lines has only their `errors`.
struct Results {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  Score score;
  Analysis analysis;
  int minExposed = FaultyCount;
  std::vector<CaseError> errors;
};

// Scores and analyses the runs of `cases`.
[[nodiscard]] Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs,
                              int minExposed = FaultyCount);

// Whether the run succeeds with implementations surviving: --min-exposed is
// met by valid cases, so survivors are tolerated rather than failures.
[[nodiscard]] bool SurvivorsTolerated(const Results& results);

// Writes the report in `format`; `style` matters to the text report only.
void WriteReport(std::ostream& out, const Results& results, Format format, ReportStyle style);

// This program's own JSON document, "schemaVersion": 1 (see locate-score(1)).
void WriteJsonReport(std::ostream& out, const Results& results);

// A mutation testing report (report schemaVersion "2", the schema package's
// major version 3): one mutant per faulty implementation, placed at the check
// it switches off in the locator's source, and the case files as test files.
void WriteMutationReport(std::ostream& out, const Results& results);

// The summary, the wrong cases, the matrix and the analyses in Markdown, for
// a CI job summary.
void WriteMarkdownReport(std::ostream& out, const Results& results);

// TAP version 13, which TAP 14 readers take too: one test point per case,
// "not ok" for a wrong case, then one per implementation 1 to 13, "not ok"
// when it survives (with a TODO directive where the run still succeeds); the
// summary and the analyses as comments.
void WriteTapReport(std::ostream& out, const Results& results);

// JUnit XML: a test suite per case file, a test case per case, and a suite of
// the implementations, each failing when it survives (skipped where the run
// still succeeds).
void WriteJunitReport(std::ostream& out, const Results& results);

// GitHub Actions workflow commands: an error for each wrong case and each
// malformed line in file and line order, a warning for each surviving
// implementation, and a closing notice with the summary.
void WriteGithubReport(std::ostream& out, const Results& results);

// One self-contained HTML page: the report viewer's script and the mutation
// report, drawn offline. Needs a build with the viewer (HasReportViewer()).
void WriteHtmlReport(std::ostream& out, const Results& results);

// Whether this build carries the report viewer that --format html embeds.
[[nodiscard]] bool HasReportViewer();

// The check that faulty implementation `impl` (1 to 13) switches off, as
// "top-left corner"; empty for another number.
[[nodiscard]] std::string_view CheckName(int impl);

// "implementation 1 (top-left corner)", for test names.
[[nodiscard]] std::string ImplementationName(int impl);

// "exited", "signalled", "timed-out", "output-capped" or "not-started".
[[nodiscard]] std::string_view EndName(RunEnd end);

// The place of check `impl`'s test, `Makes(impl, N)`, in the locator's source:
// 1-based line and columns, `end` just past the closing parenthesis.
struct CheckPlace {
  int line = 0;
  int column = 0;
  int endColumn = 0;
};

// Where check `impl` stands in `source`, or nothing when it is not found.
[[nodiscard]] std::optional<CheckPlace> FindCheck(std::string_view source, int impl);

// The text of locator/locator.cpp as it was built into this program.
[[nodiscard]] std::string_view LocatorSource();

#endif  // SCORE_REPORTS_H
