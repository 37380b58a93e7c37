// The run of locate-score: case files, runs, reports and the exit status.
#include "score/front_end.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score/case_file.h"
#include "score/in_process_pool.h"
#include "score/options.h"
#include "score/program_check.h"
#include "score/report_files.h"
#include "score/report_formats.h"
#include "score/results.h"
#include "score/scoring.h"
#include "score/wording.h"
#include "score/worker_pool.h"

namespace locate_score {

namespace {

// Takes a scoring from the command line to an exit status: options, case files, runs, the
// collected score, then the reports. A step that fails writes its reason on `err` and gives status
// 1, and the cases are scored only once the options, the program, the case files and the report
// files have passed their checks. The report files are matched to `options.reports` by index, and
// each is prepared before it is written.
std::vector<ReportFile> ReportFiles(const Options& options);
bool WriteReports(const Options& options, std::vector<ReportFile>& files, const Results& results,
                  std::ostream& out, std::ostream& err, Terminal terminal);
void WriteCaseErrors(const Options& options, std::vector<ReportFile>& files,
                     const std::vector<CaseError>& errors, std::ostream& out, std::ostream& err);
int UsageError(std::ostream& err, const std::string& what);
int CannotRun(std::ostream& err, const std::string& program, const std::string& why);
Progress ProgressBar(std::ostream& err);

}  // namespace

int RunLocateScore(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err, Terminal terminal) {
  ParsedOptions parsed = ParseOptions(args);
  if (const auto* what = std::get_if<std::string>(&parsed)) return UsageError(err, *what);
  // `options` refers into `parsed`, which must stay alive and unchanged to the end of the
  // function.
  const Options& options = std::get<Options>(parsed);
  // Help and version are answered before the check for case files, so that either works without
  // one.
  if (options.help) {
    out << UsageText();
    return 0;
  }
  if (options.version) {
    out << "locate-score " << LOCATE_SCORE_VERSION << '\n';
    return 0;
  }
  if (options.files.empty()) return UsageError(err, "no case file given");
  std::vector<ReportFile> files = ReportFiles(options);
  if (auto clash = FindReportClash(files, options.files)) return UsageError(err, *clash);
  // Without --program a default FoundProgram stands in, and the cases are run in process further
  // down.
  const FoundProgram program =
      options.program ? FindProgram(*options.program, std::getenv("PATH")) : FoundProgram();
  if (!program.error.empty()) return CannotRun(err, *options.program, program.error);

  CaseFile caseFile = ReadCaseFiles(options.files, in);
  // One malformed line is enough to stop the run, but every error collected is told first, then
  // their count.
  if (!caseFile.errors.empty()) {
    for (const CaseError& error : caseFile.errors) err << Describe(error) << '\n';
    err << "locate-score: nothing run: " << caseFile.errors.size() << " error"
        << (caseFile.errors.size() == 1 ? "" : "s") << " in the case files\n";
    WriteCaseErrors(options, files, caseFile.errors, out, err);
    return 1;
  }
  const ChildCommand command{program.path, options.timeout};
  if (options.program) {
    // The check is given the first case's input, or an empty one when there are no cases, so that
    // a program that cannot run is told of once, before the scoring.
    const std::string why =
        WhyNotRunnable(command, caseFile.cases.empty() ? "" : caseFile.cases.front().input);
    if (!why.empty()) return CannotRun(err, *options.program, why);
  }
  // Only a notice: the run goes on, and the reports are still written for an empty list of cases.
  if (caseFile.cases.empty()) err << "locate-score: no case in the case files\n";
  // A file that cannot be written stops the run before it starts.
  for (ReportFile& file : files) {
    if (auto failure = file.Prepare()) {
      err << "locate-score: " << *failure << '\n';
      return 1;
    }
  }

  // An empty Progress stands for no bar, so whoever receives it must test it before calling it, as
  // RunInProcess does.
  const Progress progress = terminal.progress ? ProgressBar(err) : Progress();
  std::vector<CaseRuns> runs =
      options.program
          ? RunProgram(caseFile.cases, command, options.jobs, progress)
          : RunInProcess(caseFile.cases, progress, options.jobs);
  // Both vectors are moved from here, so neither `caseFile.cases` nor `runs` may be read
  // afterwards; the reports and the exit status use `results` alone.
  const Results results = Collect(std::move(caseFile.cases), std::move(runs), options.minExposed);
  // A report that could not be written gives 1 whatever the score; otherwise the score and
  // `minExposed` decide.
  if (!WriteReports(options, files, results, out, err, terminal)) return 1;
  return ExitStatus(results.score, options.minExposed);
}

namespace {

std::vector<ReportFile> ReportFiles(const Options& options) {
  std::vector<ReportFile> files;
  // One file a report, in the order of `options.reports`: the loops that write them pair the two
  // by index.
  for (const ReportRequest& report : options.reports) files.emplace_back(report.path);
  return files;
}

// Writes every report, colour only in the text report on a terminal; false
// when one could not be written whole. Unless a text report is on standard
// output, the summary line still is (on standard error when another report
// is there), so that no run ends silent.
bool WriteReports(const Options& options, std::vector<ReportFile>& files, const Results& results,
                  std::ostream& out, std::ostream& err, Terminal terminal) {
  bool written = true;
  bool textOnOutput = false;
  bool anyOnOutput = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ReportRequest& report = options.reports[i];
    const bool onOutput = files[i].OnStandardOutput();
    // A format is recognised by its write function, so a text report is one whose pointer equals
    // WriteTextReport.
    textOnOutput = textOnOutput || (onOutput && report.format->write == WriteTextReport);
    anyOnOutput = anyOnOutput || onOutput;
    // `report.path` is tested too, so a report that was given a path stays without colour even
    // where that path leads to standard output.
    const ReportStyle style{onOutput && !report.path && terminal.colour, options.verbose};
    // A failure does not end the loop: the reports after it are still written, and `written` stays
    // false.
    const auto failure = files[i].Write(
        out, [&](std::ostream& stream) { report.format->write(stream, results, style); });
    if (failure) {
      err << "locate-score: " << *failure << '\n';
      written = false;
    }
  }
  if (!textOnOutput) (anyOnOutput ? err : out) << SummaryLine(results.score) << '\n';
  return written;
}

// The GitHub reports of a run stopped by malformed lines, which annotate them.
void WriteCaseErrors(const Options& options, std::vector<ReportFile>& files,
                     const std::vector<CaseError>& errors, std::ostream& out, std::ostream& err) {
  // These results carry the errors alone, with no cases or runs, since nothing was scored.
  Results results;
  results.errors = errors;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (options.reports[i].format->write != WriteGithubReport) continue;
    // RunLocateScore returns on case errors before its own loop of Prepare calls, so the file is
    // prepared here. Write is skipped when that fails, and `failure` holds the reason from
    // whichever of the two gave one.
    auto failure = files[i].Prepare();
    if (!failure) {
      failure = files[i].Write(
          out, [&](std::ostream& stream) { WriteGithubReport(stream, results, {}); });
    }
    if (failure) err << "locate-score: " << *failure << '\n';
  }
}

int UsageError(std::ostream& err, const std::string& what) {
  err << "locate-score: " << what << "\nTry 'locate-score --help' for more information.\n";
  return 1;
}

int CannotRun(std::ostream& err, const std::string& program, const std::string& why) {
  err << "locate-score: cannot run " << program << ": " << why << '\n';
  return 1;
}

// A bar on `err` once a run has taken over a second, redrawn ten times a
// second at most, and wiped when the run ends.
Progress ProgressBar(std::ostream& err) {
  using Clock = std::chrono::steady_clock;
  struct State {
    Clock::time_point start = Clock::now();
    Clock::time_point drawn;
    bool shown = false;
  };
  // Shared, so that copies of the callback keep one start time and one record of what is drawn.
  auto state = std::make_shared<State>();
  return [&err, state](std::size_t done, std::size_t total) {
    const Clock::time_point now = Clock::now();
    // Tested before the time limits, which would otherwise hold back the wipe. `\r` returns to the
    // start of the line and `\033[K` clears it; a run too short to have drawn a bar writes
    // nothing.
    if (done == total) {
      if (state->shown) err << "\r\033[K" << std::flush;
      state->shown = false;
      return;
    }
    if (now - state->start < std::chrono::seconds(1)) return;
    // `drawn` has no meaning until the first bar, hence the test of `shown` before it.
    if (state->shown && now - state->drawn < std::chrono::milliseconds(100)) return;
    constexpr std::size_t kWidth = 30;
    // Rounded down: 200 of 800 runs give 200 * 30 / 800 = 7 cells filled and 23 blank.
    const std::size_t filled = total == 0 ? kWidth : done * kWidth / total;
    err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done
        << '/' << total << " runs" << std::flush;
    state->drawn = now;
    state->shown = true;
  };
}

}  // namespace

}  // namespace locate_score
