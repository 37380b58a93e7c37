// The run of locate-score: case files, runs, reports and the exit status.
#include "score/cli/front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "score/cases/case_file.h"
#include "score/scoring/each.h"
#include "score/run/in_process_pool.h"
#include "score/cli/options.h"
#include "score/run/program_check.h"
#include "score/workflows/report_files.h"
#include "score/reports/report_formats.h"
#include "score/scoring/results.h"
#include "score/scoring/scoring.h"
#include "score/workflows/shard.h"
#include "score/workflows/watch.h"
#include "score/reports/wording.h"
#include "score/run/worker_pool.h"

namespace locate_score {

namespace {

// How one scoring ended: its exit status and its summary line.
struct Scored {
  int status = 0;
  std::string summary;
};

// Writes one report on `out`, as `format` writes it.
using ReportWriter = std::function<void(std::ostream& out, const ReportFormat& format, ReportStyle style)>;

int RunMerge(Options& options, std::ostream& out, std::ostream& err, Terminal terminal);
Scored ScoreAll(const Options& options, std::istream& in, std::ostream& out, std::ostream& err,
                Terminal terminal);
Scored ScoreEach(const Options& options, std::istream& in, std::ostream& out, std::ostream& err,
                 Terminal terminal);
Results ScoreCases(const Options& options, std::vector<TestCase> cases, std::ostream& err, Terminal terminal);
bool ProgramRuns(const Options& options, const std::vector<TestCase>& cases, std::ostream& err);
std::vector<ReportFile> ReportFiles(const Options& options);
bool PrepareReports(std::vector<ReportFile>& files, std::ostream& err);
bool WriteReports(const Options& options, std::vector<ReportFile>& files, const ReportWriter& write,
                  const std::string& summary, std::ostream& out, std::ostream& err, Terminal terminal);
void WriteCaseErrors(const Options& options, std::vector<ReportFile>& files,
                     const std::vector<CaseError>& errors, std::ostream& out, std::ostream& err);
std::string EachSummary(std::span<const FileResults> files);
int UsageError(std::ostream& err, const std::string& what);
int CannotRun(std::ostream& err, const std::string& program, const std::string& why);
Progress ProgressBar(std::ostream& err);

}  // namespace

int RunLocateScore(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err, Terminal terminal) {
  const bool merge = !args.empty() && std::string_view(args[0]) == "merge";
  ParsedOptions parsed = ParseOptions(merge ? args.subspan(1) : args);
  if (const auto* what = std::get_if<std::string>(&parsed)) return UsageError(err, *what);
  auto& options = std::get<Options>(parsed);
  if (options.help) {
    out << UsageText();
    return 0;
  }
  if (options.version) {
    out << "locate-score " << LOCATE_SCORE_VERSION << '\n';
    return 0;
  }
  if (merge) return RunMerge(options, out, err, terminal);
  if (options.files.empty()) return UsageError(err, "no case file given");
  if (auto what = FitReports(options, options.each)) return UsageError(err, *what);
  if (options.watch && options.shard) return UsageError(err, "--watch scores the whole run, not a --shard");
  if (auto clash = FindReportClash(ReportFiles(options), options.files)) return UsageError(err, *clash);
  if (options.program) {
    const FoundProgram program = FindProgram(*options.program, std::getenv("PATH"));
    if (!program.error.empty()) return CannotRun(err, *options.program, program.error);
    options.programPath = program.path;
  }
  const auto scoreOnce = [&] {
    return options.each ? ScoreEach(options, in, out, err, terminal) : ScoreAll(options, in, out, err, terminal);
  };
  if (!options.watch) return scoreOnce().status;
  if (std::string why = WhyNotWatch(options.files); !why.empty()) {
    err << "locate-score: --watch " << why << '\n';
    return 1;
  }
  return Watch(options.files, out, err, [&] {
    const Scored scored = scoreOnce();
    return WatchRound{scored.status, scored.summary};
  });
}

namespace {

// Puts the parts named as files together and writes the reports of the whole.
int RunMerge(Options& options, std::ostream& out, std::ostream& err, Terminal terminal) {
  if (options.files.empty()) return UsageError(err, "merge: no part given");
  if (options.program || options.each || options.shard || options.watch) {
    return UsageError(err, "merge takes --format, -o, -v and --min-exposed; the parts hold the rest");
  }
  std::vector<ReportFile> files = ReportFiles(options);
  if (auto clash = FindReportClash(files, options.files)) return UsageError(err, *clash);
  std::variant<MergedRun, std::string> read = MergeParts(options.files, options.minExposed);
  if (const auto* what = std::get_if<std::string>(&read)) {
    err << "locate-score: merge: " << *what << '\n';
    return 1;
  }
  const MergedRun& merged = std::get<MergedRun>(read);
  if (auto what = FitReports(options, merged.each)) return UsageError(err, *what);
  if (!PrepareReports(files, err)) return 1;
  if (merged.each) {
    const auto write = [&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
      format.writeEach(to, merged.files, style);
    };
    const bool written = WriteReports(options, files, write, EachSummary(merged.files), out, err, terminal);
    return written ? WorstStatus(merged.files) : 1;
  }
  const auto write = [&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
    format.write(to, merged.results, style);
  };
  if (!WriteReports(options, files, write, SummaryLine(merged.results.score), out, err, terminal)) return 1;
  return ExitStatus(merged.results.score, options.minExposed);
}

// Scores the cases of all files as one run, or with --shard one part of them.
Scored ScoreAll(const Options& options, std::istream& in, std::ostream& out, std::ostream& err,
                Terminal terminal) {
  std::vector<ReportFile> files = ReportFiles(options);
  CaseFile caseFile = ReadCaseFiles(options.files, in);
  if (!caseFile.errors.empty()) {
    for (const CaseError& error : caseFile.errors) err << Describe(error) << '\n';
    err << "locate-score: nothing run: " << caseFile.errors.size() << " error"
        << (caseFile.errors.size() == 1 ? "" : "s") << " in the case files\n";
    WriteCaseErrors(options, files, caseFile.errors, out, err);
    return {1, "case-file errors: nothing run"};
  }
  if (!ProgramRuns(options, caseFile.cases, err)) return {1, "the program cannot run"};
  if (caseFile.cases.empty()) err << "locate-score: no case in the case files\n";
  if (!PrepareReports(files, err)) return {1, "a report cannot be written"};

  if (!options.shard) {
    const Results results = ScoreCases(options, std::move(caseFile.cases), err, terminal);
    const auto write = [&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
      format.write(to, results, style);
    };
    const std::string summary = SummaryLine(results.score);
    if (!WriteReports(options, files, write, summary, out, err, terminal)) return {1, "a report was not written"};
    return {ExitStatus(results.score, options.minExposed), summary};
  }
  const std::size_t total = caseFile.cases.size();
  const PartOrigin origin{*options.shard, total, Fingerprint(options.files, {&caseFile, 1}), &options};
  const ItemRange range = PartOf(total, *options.shard);
  std::vector<TestCase> part(std::make_move_iterator(caseFile.cases.begin() + static_cast<std::ptrdiff_t>(range.begin)),
                             std::make_move_iterator(caseFile.cases.begin() + static_cast<std::ptrdiff_t>(range.end)));
  const Results results = ScoreCases(options, std::move(part), err, terminal);
  const Results* const parts[] = {&results};
  const Json report = PartReport(JsonReport(results), origin, parts);
  const auto write = [&](std::ostream& to, const ReportFormat&, ReportStyle) { WriteJsonDocument(to, report); };
  const std::string summary = SummaryLine(results.score);
  return {WriteReports(options, files, write, summary, out, err, terminal) ? 0 : 1, summary};
}

// Scores each file on its own (a folder's files in name order), or with
// --shard one part of the files; a file with an error gets its row and the
// others go on.
Scored ScoreEach(const Options& options, std::istream& in, std::ostream& out, std::ostream& err,
                 Terminal terminal) {
  std::vector<ReportFile> reports = ReportFiles(options);
  const std::vector<std::string> paths = EachFilePaths(options.files);
  std::vector<CaseFile> caseFiles;
  caseFiles.reserve(paths.size());
  for (const std::string& path : paths) caseFiles.push_back(ReadCaseFiles({&path, 1}, in));
  const auto withCases = std::find_if(caseFiles.begin(), caseFiles.end(),
                                      [](const CaseFile& file) { return !file.cases.empty(); });
  const std::vector<TestCase> none;
  if (!ProgramRuns(options, withCases == caseFiles.end() ? none : withCases->cases, err)) {
    return {1, "the program cannot run"};
  }
  if (!PrepareReports(reports, err)) return {1, "a report cannot be written"};

  const std::string fingerprint = options.shard ? Fingerprint(paths, caseFiles) : "";
  const ItemRange range = options.shard ? PartOf(caseFiles.size(), *options.shard)
                                        : ItemRange{0, caseFiles.size()};
  std::vector<FileResults> files;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    FileResults& file = files.emplace_back(FileResults{paths[i], "", {}, 1});
    if (!caseFiles[i].errors.empty()) {
      file.error = Describe(caseFiles[i].errors.front());
      continue;
    }
    file.results = ScoreCases(options, std::move(caseFiles[i].cases), err, terminal);
    file.status = ExitStatus(file.results.score, options.minExposed);
  }
  const std::string summary = EachSummary(files);
  if (!options.shard) {
    const auto write = [&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
      format.writeEach(to, files, style);
    };
    if (!WriteReports(options, reports, write, summary, out, err, terminal)) return {1, "a report was not written"};
    return {WorstStatus(files), summary};
  }
  const PartOrigin origin{*options.shard, caseFiles.size(), fingerprint, &options};
  std::vector<const Results*> parts;
  parts.reserve(files.size());
  for (const FileResults& file : files) parts.push_back(&file.results);
  const Json report = PartReport(JsonRows(files), origin, parts);
  const auto write = [&](std::ostream& to, const ReportFormat&, ReportStyle) { WriteJsonDocument(to, report); };
  return {WriteReports(options, reports, write, summary, out, err, terminal) ? 0 : 1, summary};
}

// Runs `cases` as the options say, timed.
Results ScoreCases(const Options& options, std::vector<TestCase> cases, std::ostream& err, Terminal terminal) {
  const auto start = std::chrono::steady_clock::now();
  const Progress progress = terminal.progress ? ProgressBar(err) : Progress();
  std::vector<CaseRuns> runs =
      options.program ? RunProgram(cases, {options.programPath, options.timeout}, options.jobs, progress)
                      : RunInProcess(cases, progress, options.jobs);
  Results results = Collect(std::move(cases), std::move(runs), options.minExposed);
  results.elapsed = std::chrono::steady_clock::now() - start;
  return results;
}

// With --program, whether the program starts on the first of `cases` (on no
// input without one); else says why not.
bool ProgramRuns(const Options& options, const std::vector<TestCase>& cases, std::ostream& err) {
  if (!options.program) return true;
  const std::string why =
      WhyNotRunnable({options.programPath, options.timeout}, cases.empty() ? "" : cases.front().input);
  if (why.empty()) return true;
  CannotRun(err, *options.program, why);
  return false;
}

std::vector<ReportFile> ReportFiles(const Options& options) {
  std::vector<ReportFile> files;
  for (const ReportRequest& report : options.reports) files.emplace_back(report.path);
  return files;
}

// A file that cannot be written stops the run before it starts.
bool PrepareReports(std::vector<ReportFile>& files, std::ostream& err) {
  for (ReportFile& file : files) {
    if (auto failure = file.Prepare()) {
      err << "locate-score: " << *failure << '\n';
      return false;
    }
  }
  return true;
}

// Writes every report with `write`, colour only in the text report on a
// terminal; false when one could not be written whole. Unless a text report
// is on standard output, the `summary` line still is (on standard error when
// another report is there), so that no run ends silent.
bool WriteReports(const Options& options, std::vector<ReportFile>& files, const ReportWriter& write,
                  const std::string& summary, std::ostream& out, std::ostream& err, Terminal terminal) {
  bool written = true;
  bool textOnOutput = false;
  bool anyOnOutput = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ReportRequest& report = options.reports[i];
    const bool onOutput = files[i].OnStandardOutput();
    textOnOutput = textOnOutput || (onOutput && report.format->write == WriteTextReport);
    anyOnOutput = anyOnOutput || onOutput;
    const ReportStyle style{onOutput && !report.path && terminal.colour, options.verbose};
    const auto failure =
        files[i].Write(out, [&](std::ostream& stream) { write(stream, *report.format, style); });
    if (failure) {
      err << "locate-score: " << *failure << '\n';
      written = false;
    }
  }
  if (!textOnOutput) (anyOnOutput ? err : out) << summary << '\n';
  return written;
}

// The GitHub reports of a run stopped by malformed lines, which annotate them.
void WriteCaseErrors(const Options& options, std::vector<ReportFile>& files,
                     const std::vector<CaseError>& errors, std::ostream& out, std::ostream& err) {
  Results results;
  results.errors = errors;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (options.reports[i].format->write != WriteGithubReport) continue;
    auto failure = files[i].Prepare();
    if (!failure) {
      failure = files[i].Write(
          out, [&](std::ostream& stream) { WriteGithubReport(stream, results, {}); });
    }
    if (failure) err << "locate-score: " << *failure << '\n';
  }
}

// "300 files, 1 not scored for errors".
std::string EachSummary(std::span<const FileResults> files) {
  const auto failed = std::count_if(files.begin(), files.end(),
                                    [](const FileResults& file) { return !file.error.empty(); });
  return std::to_string(files.size()) + (files.size() == 1 ? " file, " : " files, ") +
         std::to_string(failed) + " not scored for errors";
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
  auto state = std::make_shared<State>();
  return [&err, state](std::size_t done, std::size_t total) {
    const Clock::time_point now = Clock::now();
    if (done == total) {
      if (state->shown) err << "\r\033[K" << std::flush;
      state->shown = false;
      return;
    }
    if (now - state->start < std::chrono::seconds(1)) return;
    if (state->shown && now - state->drawn < std::chrono::milliseconds(100)) return;
    constexpr std::size_t kWidth = 30;
    const std::size_t filled = total == 0 ? kWidth : done * kWidth / total;
    err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done
        << '/' << total << " runs" << std::flush;
    state->drawn = now;
    state->shown = true;
  };
}

}  // namespace

}  // namespace locate_score
