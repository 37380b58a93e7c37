// Options, the run and its report for locate-score.
#include "score/front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "score/case_file.h"
#include "score/report.h"
#include "score/report_files.h"
#include "score/reports.h"
#include "score/runner.h"
#include "score/scoring.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: locate-score [OPTION]... FILE...
Runs each test case of the FILEs (- reads standard input) on locate-point's
reference implementation 0 and on its faulty implementations 1 to 13, and
reports which faults the cases expose and which cases are themselves wrong.

A case is one line, [NAME:] INPUT => EXPECTED, where INPUT is standard input
(\n \t \r \v \f \\ \s \xHH stand for bytes) and EXPECTED a position word or
nothing; blank lines and lines starting with # are skipped.

Options:
      --program PATH   run `PATH N test-case` as a process for every run
                       (default: the locator library itself, in-process)
  -j, --jobs N         runs at a time: processes with --program, threads
                       in-process (default: one a core)
      --timeout-ms MS  kill a process run after MS milliseconds (default: 2000)
      --min-exposed K  succeed once K of the 13 are exposed (default: 13)
      --format FORMAT  write the report as text (the default), json,
                       mutation-report, markdown or tap
  -o, --output FILE    write the report of the latest --format to FILE
                       (before any --format: the text report); - is
                       standard output
  -v, --verbose        add the analyses to the text report
  -h, --help           print this help and exit
      --version        print the version and exit

Each --format adds a report of the same run; a --format with no -o after it
(before the next --format) goes to standard output, and only one report may.

Exit status: 0 no case wrong and at least K exposed; 2 fewer exposed, or no
case at all; 3 a case is wrong; 1 a usage or case-file error.
)";

// One report to write: its format, and its file or standard output.
struct ReportRequest {
  Format format = Format::Text;
  std::optional<std::string> path;  // nothing: standard output
  bool outputGiven = false;
};

struct Options {
  std::optional<std::string> program;
  unsigned jobs = 1;
  std::chrono::milliseconds timeout{2000};
  int minExposed = FaultyCount;
  std::vector<std::string> files;
  std::vector<ReportRequest> reports;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

// The options, or what is wrong with the command line.
using ParsedOptions = std::variant<Options, std::string>;

ParsedOptions ParseOptions(std::span<const char* const> args);
std::optional<std::string> AddOutput(Options& options, std::string_view path);
std::optional<std::string> CheckReports(Options& options);
std::vector<ReportFile> ReportFiles(const Options& options);
bool WriteReports(const Options& options, std::vector<ReportFile>& files, const Results& results,
                  std::ostream& out, std::ostream& err, Terminal terminal);
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high);
int UsageError(std::ostream& err, const std::string& what);
Progress ProgressBar(std::ostream& err);

}  // namespace

int RunLocateScore(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err, Terminal terminal) {
  ParsedOptions parsed = ParseOptions(args);
  if (const auto* what = std::get_if<std::string>(&parsed)) return UsageError(err, *what);
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    out << kUsage;
    return 0;
  }
  if (options.version) {
    out << "locate-score " << LOCATE_SCORE_VERSION << '\n';
    return 0;
  }
  if (options.files.empty()) return UsageError(err, "no case file given");
  std::vector<ReportFile> files = ReportFiles(options);
  if (auto clash = FindReportClash(files, options.files)) return UsageError(err, *clash);
  if (options.program && access(options.program->c_str(), X_OK) != 0) {
    err << "locate-score: cannot run " << *options.program << ": " << std::strerror(errno)
        << '\n';
    return 1;
  }

  const CaseFile caseFile = ReadCaseFiles(options.files, in);
  if (!caseFile.errors.empty()) {
    for (const CaseError& error : caseFile.errors) err << Describe(error) << '\n';
    err << "locate-score: nothing run: " << caseFile.errors.size() << " error"
        << (caseFile.errors.size() == 1 ? "" : "s") << " in the case files\n";
    return 1;
  }
  if (caseFile.cases.empty()) err << "locate-score: no case in the case files\n";
  // A file that cannot be written stops the run before it starts.
  for (ReportFile& file : files) {
    if (auto failure = file.Prepare()) {
      err << "locate-score: " << *failure << '\n';
      return 1;
    }
  }

  const Progress progress = terminal.progress ? ProgressBar(err) : Progress();
  std::vector<CaseRuns> runs =
      options.program ? RunProgram(caseFile.cases,
                                   {*options.program, options.jobs, options.timeout,
                                    std::size_t{1} << 20},
                                   progress)
                      : RunInProcess(caseFile.cases, progress, options.jobs);
  const Results results = Collect(caseFile.cases, std::move(runs));
  if (!WriteReports(options, files, results, out, err, terminal)) return 1;
  return ExitStatus(results.score, options.minExposed);
}

namespace {

ParsedOptions ParseOptions(std::span<const char* const> args) {
  Options options;
  options.jobs = std::max(1U, std::thread::hardware_concurrency());
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (onlyFiles || arg == "-" || !arg.starts_with('-')) {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "-v" || arg == "--verbose") {
      options.verbose = true;
      continue;
    }

    // An option with a value: "--name VALUE", "--name=VALUE", or "-jN".
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    } else if ((arg.starts_with("-j") || arg.starts_with("-o")) && arg.size() > 2) {
      name = arg.substr(0, 2);
      value = arg.substr(2);
    }
    if (name == "--jobs") name = "-j";
    if (name == "--output") name = "-o";
    if (name != "--program" && name != "-j" && name != "--timeout-ms" && name != "--min-exposed" &&
        name != "--format" && name != "-o") {
      return "unknown option '" + std::string(arg) + "'";
    }
    if (!value) {
      if (i + 1 == args.size()) return "option '" + std::string(name) + "' needs a value";
      value = args[++i];
    }

    if (name == "--program") {
      if (value->empty()) return "option '--program' needs a path";
      options.program = std::string(*value);
    } else if (name == "--format") {
      const std::optional<Format> format = FormatNamed(*value);
      if (!format) {
        return "--format takes text, json, mutation-report, markdown or tap, not '" +
               std::string(*value) + "'";
      }
      options.reports.push_back({*format, std::nullopt, false});
    } else if (name == "-o") {
      if (auto what = AddOutput(options, *value)) return *what;
    } else if (name == "-j") {
      const auto jobs = ParseNumber(*value, 1, 4096);
      if (!jobs) return "-j takes a number of jobs from 1 to 4096, not '" + std::string(*value) + "'";
      options.jobs = static_cast<unsigned>(*jobs);
    } else if (name == "--timeout-ms") {
      const auto ms = ParseNumber(*value, 1, 86'400'000);
      if (!ms) {
        return "--timeout-ms takes milliseconds from 1 to 86400000, not '" + std::string(*value) +
               "'";
      }
      options.timeout = std::chrono::milliseconds(*ms);
    } else {
      const auto k = ParseNumber(*value, 0, FaultyCount);
      if (!k) return "--min-exposed takes a number from 0 to 13, not '" + std::string(*value) + "'";
      options.minExposed = static_cast<int>(*k);
    }
  }
  if (auto what = CheckReports(options)) return *what;
  return options;
}

// Gives the latest report its file; an -o before any --format is the text
// report's.
std::optional<std::string> AddOutput(Options& options, std::string_view path) {
  if (path.empty()) return "option '-o' needs a file name";
  if (options.reports.empty()) options.reports.push_back({});
  ReportRequest& report = options.reports.back();
  if (report.outputGiven) {
    return "two -o for one report ('" + report.path.value_or("-") + "' and '" + std::string(path) +
           "'): give a --format before each -o";
  }
  report.outputGiven = true;
  if (path != "-") report.path = std::string(path);
  return std::nullopt;
}

// With no --format, the text report on standard output; at most one report
// there, and no file named twice.
std::optional<std::string> CheckReports(Options& options) {
  if (options.reports.empty()) options.reports.push_back({});
  const auto onStandardOutput = std::count_if(options.reports.begin(), options.reports.end(),
                                              [](const ReportRequest& r) { return !r.path; });
  if (onStandardOutput > 1) {
    return "only one report can go to standard output: give -o FILE after all other --format";
  }
  for (auto report = options.reports.begin(); report != options.reports.end(); ++report) {
    const auto same = [&](const ReportRequest& other) { return report->path && other.path == report->path; };
    if (std::any_of(std::next(report), options.reports.end(), same)) {
      return "two reports to one file '" + *report->path + "'";
    }
  }
  return std::nullopt;
}

std::vector<ReportFile> ReportFiles(const Options& options) {
  std::vector<ReportFile> files;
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
    textOnOutput = textOnOutput || (onOutput && report.format == Format::Text);
    anyOnOutput = anyOnOutput || onOutput;
    const ReportStyle style{onOutput && !report.path && terminal.colour, options.verbose};
    const auto failure = files[i].Write(
        out, [&](std::ostream& stream) { WriteReport(stream, results, report.format, style); });
    if (failure) {
      err << "locate-score: " << *failure << '\n';
      written = false;
    }
  }
  if (!textOnOutput) (anyOnOutput ? err : out) << SummaryLine(results.score) << '\n';
  return written;
}

// A whole decimal number from `low` to `high`, or nothing.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    return std::nullopt;
  }
  return number;
}

int UsageError(std::ostream& err, const std::string& what) {
  err << "locate-score: " << what << "\nTry 'locate-score --help' for more information.\n";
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
