// The words every report shares, so that each says a thing the same way: how
// runs ended, what they answered, the summary and the analyses.
#ifndef SCORE_REPORTS_WORDING_H
#define SCORE_REPORTS_WORDING_H

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/run_result.h"
#include "score/scoring/analysis.h"
#include "score/scoring/each.h"
#include "score/scoring/program_runs.h"
#include "score/scoring/regions.h"
#include "score/scoring/scoring.h"

namespace locate_score {

// How one end of a run is told: by its mark in the matrix where the run
// exposes its implementation, in words for people (its code aside), by its
// name in JSON, and in the legend of the mark.
struct EndWording {
  RunEnd end;
  char mark;
  std::string_view words;
  std::string_view jsonName;
  std::string_view legend;
};

// Every end, in the order the matrix's legend lists them. An exit with status
// 0 is marked as a wrong answer instead.
inline constexpr EndWording kEndWordings[] = {
    {RunEnd::Signalled, 'C', "killed by signal", "signalled", "crash"},
    {RunEnd::TimedOut, 'T', "timed out", "timed-out", "time-out"},
    {RunEnd::Exited, 'E', "exit status", "exited", "exit status not 0"},
    {RunEnd::OutputCapped, 'O', "killed at the output cap", "output-capped", "output over the cap"},
    {RunEnd::NotStarted, 'N', "not started", "not-started", "not started"},
};

// The row of kEndWordings for `end`.
[[nodiscard]] const EndWording& WordingOf(RunEnd end);

// The word for no output at all, expected or given.
inline constexpr std::string_view kNothing = "nothing";

// "exit status 1", "killed by signal 11 (SIGSEGV)", "timed out", "not started:
// No such file or directory", "not started: lost with its worker process" (for
// ECANCELED), ...; empty for exit status 0.
[[nodiscard]] std::string DescribeEnd(const RunResult& run);

// What a run answered, for people: a position word, "nothing", or the output
// quoted with its odd bytes escaped, then how it ended when not with status 0.
[[nodiscard]] std::string DescribeAnswer(const RunResult& run);

// The answer a case expects, "nothing" for no output.
[[nodiscard]] std::string_view ExpectedAnswer(const TestCase& testCase);

// Where a case stands: "file:line".
[[nodiscard]] std::string Place(const TestCase& testCase);

// "corner at f.cases:5": a case by its name and place, neither escaped.
[[nodiscard]] std::string CaseAt(const TestCase& testCase);

// Place, the file's control bytes escaped as a case file writes them, so that
// no name can move a terminal's cursor.
[[nodiscard]] std::string TerminalPlace(const TestCase& testCase);

// CaseAt with the name and the file escaped as a case file writes them.
[[nodiscard]] std::string TerminalCaseAt(const TestCase& testCase);

// What makes a case wrong, for people.
inline constexpr std::string_view kWrongCase = "the reference does not give the expected answer";

// "expected TOP-LEFT, the reference said TOP-RIGHT".
[[nodiscard]] std::string ExpectedAndSaid(const TestCase& testCase, const RunResult& reference);

// "input 0 0 10 5 10 0, expected TOP-LEFT, the reference said TOP-RIGHT",
// the input escaped as a case file writes it; "no input" for none.
[[nodiscard]] std::string WrongCaseWords(const TestCase& testCase, const RunResult& reference);

// "wrong-corner at f.cases:5: " and WrongCaseWords, the name and the file
// escaped as a case file writes them.
[[nodiscard]] std::string WrongCaseLine(const TestCase& testCase, const RunResult& reference);

// "no valid case exposes implementation 2", of `who`.
[[nodiscard]] std::string NoCaseExposes(std::string_view who);

// "the top-left corner check switched off, as if it had failed": what
// faulty implementation `impl` is.
[[nodiscard]] std::string CheckSwitchedOff(int impl);

// Why implementation `impl` survives: CheckSwitchedOff, then ", gives the
// expected answer to every valid case".
[[nodiscard]] std::string SurvivorWords(int impl);

// "exposed 11 of 13 faulty implementations · 24 cases, 2 wrong", and
// " · incomplete: 3 runs not made" after it when the score is incomplete.
[[nodiscard]] std::string SummaryLine(const Score& score);

// What a program's runs came to, a sentence each for the summary: "runs
// shared: 70 runs for 8 cases, 3 of which took the runs of an earlier case
// with the same input (--no-share-runs runs each case)" when any did, and
// "the program is not deterministic: implementation 5 gave INSIDE, then
// nothing, killed by signal 6 (Aborted), for the input of c at f.cases:3"
// when runs of one input disagree, the case escaped as a case file writes
// it; none for runs in-process.
[[nodiscard]] std::vector<std::string> ProgramRunsLines(const std::optional<RunsReview>& program,
                                                        std::span<const TestCase> cases);

// "300 files, 1 not scored for errors": the summary of a run of --each.
[[nodiscard]] std::string EachSummaryLine(std::span<const FileResults> files);

// "nothing run: 2 errors in the case files".
[[nodiscard]] std::string NothingRunWords(std::size_t errors);

// What an error of the case files is: "unreadable case file" at line 0,
// otherwise "malformed case".
[[nodiscard]] std::string_view CaseErrorTitle(const CaseError& error);

// "incomplete: 3 runs not made", then ", 2 probes with runs not made" and
// ", 1 probe differing between parts" for what the map lacks (without the
// first when all runs of the cases were made); empty for a complete score.
[[nodiscard]] std::string IncompleteWords(const Score& score);

// What an incomplete score is, for people.
inline constexpr std::string_view kIncomplete =
    "the score is incomplete: it counts only the runs that were made";

// Cases a report for people lists with their runs not made; the rest it counts.
inline constexpr std::size_t kNotMadeListed = 10;

// "and 3 cases more": the cases left out of a list.
[[nodiscard]] std::string MoreCases(std::size_t count);

// The report that lists every case, and where every error of the case files
// is told: what a report capped to its reader's limits points to.
inline constexpr std::string_view kEveryCaseIn = "the JSON report lists them all";
inline constexpr std::string_view kEveryErrorIn = "locate-score's standard error lists them all";

// "and 3 cases more; the JSON report lists them all".
[[nodiscard]] std::string MoreCasesInJson(std::size_t count);

// "and 3 errors more; locate-score's standard error lists them all".
[[nodiscard]] std::string MoreErrorsOnStandardError(std::size_t count);

// The runs of a case that the score needed but were not made, for people:
// "implementations 5 6: not started: Resource temporarily unavailable", one
// part a reason, joined by "; "; empty when there are none.
[[nodiscard]] std::string DescribeNotMade(const CaseScore& row, const CaseRuns& runs);

// "--min-exposed 5 is met": why survivors are tolerated.
[[nodiscard]] std::string MinExposedMet(int minExposed);

// "undecided: 2 runs of it not made": an implementation no case exposes
// while `notMade` of the runs it needed were not made.
[[nodiscard]] std::string UndecidedWords(std::size_t notMade);

// The matrix's mark for one run: '-' across a wrong case, 'N' for a run not
// made and across a case whose reference run was not made, '.' where the case
// does not expose the implementation, 'x' for a wrong answer, otherwise the
// mark of how the run ended.
[[nodiscard]] char MatrixMark(const CaseScore& row, const RunResult& run, std::size_t impl);
// The same for implementation `impl` of a case's runs, looked up only where
// the mark depends on how it went.
[[nodiscard]] char MatrixMark(const CaseScore& row, const CaseRuns& runs, std::size_t impl);
// The marks of a case's row, implementations 1 to 13 (the first unused), each
// as MatrixMark gives it, a run's end looked up only where its mark does not
// say it exited with status 0.
[[nodiscard]] std::array<char, ImplCount> MatrixMarks(const CaseScore& row, const CaseRuns& runs);

// Each mark a matrix shows for an exposing run or a wrong case, with its
// legend ("x wrong answer", ..., "- wrong case"), joined by `separator`.
[[nodiscard]] std::string MatrixLegend(std::string_view separator);

// One analysis for people: "redundant cases" and "line-3 (within corner), ...".
struct AnalysisLine {
  std::string label;
  std::string text;
};

// The five analyses, named by their cases' names, in a fixed order; each
// text says "none" when its list is empty.
[[nodiscard]] std::vector<AnalysisLine> AnalysisLines(std::span<const TestCase> cases,
                                                      const Score& score, const Analysis& analysis);

// The columns of a table of the map of regions.
inline constexpr std::array<std::string_view, 4> kRegionColumns = {"region", "cases", "wrong", "exposes"};

// The implementations of `mask` in a cell of that table: "3 9 13", or "none".
[[nodiscard]] std::string ImplementationsCell(ExposureMask mask);

// The title of what would expose each survivor.
inline constexpr std::string_view kWouldExposeTitle = "what would expose the survivors";

// Said of a survivor that no probe exposes, and of all of them when the
// probes were not run.
inline constexpr std::string_view kNoProbeExposes = "no probe of any region exposes it";
inline constexpr std::string_view kProbesNotRun = "not known: the probes were not run";
// Said instead of kNoProbeExposes of a survivor some probe leaves unknown.
inline constexpr std::string_view kNoProbeExposesYet = "not known: no probe exposes it, and the map is incomplete";

// kNoProbeExposes, or kNoProbeExposesYet when `unknown` holds faulty
// implementation `impl`.
[[nodiscard]] std::string_view NoProbeExposesWords(ExposureMask unknown, int impl);

// What a survivor's tag on a drawing of the map means: where to add a case.
inline constexpr std::string_view kSurvivorTag = "a case in a region tagged N would expose survivor N";

// "3: the left edge check switched off, as if it had failed": a survivor
// over the regions that would expose it.
[[nodiscard]] std::string SurvivorTitle(int impl);

// "expose-3-left: 0 0 10 5 0 3 => LEFT": `input`, of `region`, as a line to
// add to a case file to expose implementation `impl`, expecting the
// reference's answer; named apart from the lines for other implementations
// and regions, so that all of them can be added.
[[nodiscard]] std::string CaseLineToAdd(int impl, Region region, std::string_view input);

}  // namespace locate_score

#endif  // SCORE_REPORTS_WORDING_H
