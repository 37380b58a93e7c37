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
  -j, --jobs N         processes at a time with --program (default: one a core)
      --timeout-ms MS  kill a process run after MS milliseconds (default: 2000)
      --min-exposed K  succeed once K of the 13 are exposed (default: 13)
  -h, --help           print this help and exit
      --version        print the version and exit

Exit status: 0 no case wrong and at least K exposed; 2 fewer exposed, or no
case at all; 3 a case is wrong; 1 a usage or case-file error.
)";

struct Options {
  std::optional<std::string> program;
  unsigned jobs = 1;
  std::chrono::milliseconds timeout{2000};
  int minExposed = FaultyCount;
  std::vector<std::string> files;
  bool help = false;
  bool version = false;
};

// The options, or what is wrong with the command line.
using ParsedOptions = std::variant<Options, std::string>;

ParsedOptions ParseOptions(std::span<const char* const> args);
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

  const Progress progress = terminal.progress ? ProgressBar(err) : Progress();
  const std::vector<CaseRuns> runs =
      options.program ? RunProgram(caseFile.cases,
                                   {*options.program, options.jobs, options.timeout,
                                    std::size_t{1} << 20},
                                   progress)
                      : RunInProcess(caseFile.cases, progress);
  const Score score = ScoreRuns(caseFile.cases, runs);
  WriteTextReport(out, caseFile.cases, runs, score, {terminal.colour});
  return ExitStatus(score, options.minExposed);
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

    // An option with a value: "--name VALUE", "--name=VALUE", or "-jN".
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    } else if (arg.starts_with("-j") && arg.size() > 2) {
      name = "-j";
      value = arg.substr(2);
    }
    if (name == "--jobs") name = "-j";
    if (name != "--program" && name != "-j" && name != "--timeout-ms" && name != "--min-exposed") {
      return "unknown option '" + std::string(arg) + "'";
    }
    if (!value) {
      if (i + 1 == args.size()) return "option '" + std::string(name) + "' needs a value";
      value = args[++i];
    }

    if (name == "--program") {
      if (value->empty()) return "option '--program' needs a path";
      options.program = std::string(*value);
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
  return options;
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
