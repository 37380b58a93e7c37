// Tests of the built locate-score program: exit statuses, usage and case-file
// errors, and --program runs of the built locate-point and of a fake that
// hangs, crashes, floods and fails.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/tests/score_run.h"
#include "tests/support/run_process.h"

namespace locate_score {

namespace {

// Copies of the programs and the case file that a run as another user
// reads, in a folder every user may enter, wherever the build is (a clone
// in a folder only its owner may enter, as /root is); $TMPDIR must be one
// that every user may enter, as /tmp is.
struct ReachableCopies {
  TempDir dir;
  std::string score = dir / "locate-score";
  std::string point = dir / "locate-point";
  std::string careless = dir / "careless.cases";
  ReachableCopies() {
    chmod(dir.path.c_str(), 0755);
    for (const auto& [from, to] : {std::pair{LOCATE_SCORE_PATH, score}, std::pair{LOCATE_POINT_PATH, point},
                                   std::pair{kCareless.c_str(), careless}}) {
      std::filesystem::copy_file(from, to);
      chmod(to.c_str(), 0755);
    }
  }
};

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string summary;  // the first line of the report
  std::vector<std::string> environment{};
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(LocateScoreStatus, SummaryAndExitStatus) {
  const StatusCase& c = GetParam();
  const Outcome outcome = RunScore(c.args, c.input, c.environment);
  EXPECT_EQ(c.summary, FirstLine(outcome.out));
  EXPECT_EQ(c.status, outcome.status) << outcome.err;
}

// The folder `path` is in.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

const std::string kWrongCase = "inside-called-outside: 0 0 10 5 3 2 => OUTSIDE\n";

const StatusCase kStatusCases[] = {
    {"AllThirteen", {kAllThirteen}, "", 0,
     "exposed 13 of 13 faulty implementations · 15 cases, 0 wrong"},
    {"Careless", {kCareless}, "", 2, "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong"},
    {"CarelessAtItsBar", {"--min-exposed", "2", kCareless}, "", 0,
     "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong"},
    {"CarelessBelowTheBar", {"--min-exposed=3", kCareless}, "", 2,
     "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong"},
    {"WrongCase", {kAllThirteen, "-"}, kWrongCase, 3,
     "exposed 13 of 13 faulty implementations · 16 cases, 1 wrong"},
    {"WrongCaseOverTooFew", {"-"}, kWrongCase, 3,
     "exposed 0 of 13 faulty implementations · 1 case, 1 wrong"},
    {"WrongCaseWithNoBar", {"--min-exposed", "0", "-"}, kWrongCase, 3,
     "exposed 0 of 13 faulty implementations · 1 case, 1 wrong"},
    {"NoCaseIsNoSuccess", {"--min-exposed", "0", "-"}, "# only a comment\n\n", 2,
     "exposed 0 of 13 faulty implementations · 0 cases, 0 wrong"},
    {"OptionsAfterDashDashAreFiles", {"--", "-"}, "1 => ERROR\n", 2,
     "exposed 1 of 13 faulty implementations · 1 case, 0 wrong"},
    {"BundledShortOptions", {"-vj4", kCareless}, "", 2,
     "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong"},
    {"UniqueLongPrefixes", {"--min=2", "--jo", "3", kCareless}, "", 0,
     "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong"},
    {"ByteOrderMarkSkipped", {"-"}, "\xEF\xBB\xBFtop-edge: 0 0 10 5 5 0 => TOP\r\n", 2,
     "exposed 1 of 13 faulty implementations · 1 case, 0 wrong"},
    {"ProgramNameLookedUpInPath", {"--program", "locate-point", kCareless}, "", 2,
     "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong",
     {"PATH=/nonexistent::" + FolderOf(LOCATE_POINT_PATH)}},
};
INSTANTIATE_TEST_SUITE_P(Runs, LocateScoreStatus, testing::ValuesIn(kStatusCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string err;
  std::vector<std::string> environment{};
};

const std::string kTry = "Try 'locate-score --help' for more information.\n";

TEST(LocateScore, UsageAndCaseFileErrorsRunNothing) {
  const ErrorCase cases[] = {
      {"no file", {}, "", "locate-score: no case file given\n" + kTry},
      {"unknown option", {"--fast", "-"}, "", "locate-score: unknown option '--fast'\n" + kTry},
      {"a letter left out", {"--formt", "json", "-"}, "",
       "locate-score: unknown option '--formt' (did you mean --format?)\n" + kTry},
      {"two letters swapped, with a value", {"--timoeut-ms=5", "-"}, "",
       "locate-score: unknown option '--timoeut-ms=5' (did you mean --timeout-ms?)\n" + kTry},
      {"a letter too many", {"--verbosse", "-"}, "",
       "locate-score: unknown option '--verbosse' (did you mean --verbose?)\n" + kTry},
      {"no jobs", {"-j", "0", "-"}, "",
       "locate-score: -j takes a number of jobs from 1 to 4096, not '0'\n" + kTry},
      {"jobs not a number", {"-j2x", "-"}, "",
       "locate-score: -j takes a number of jobs from 1 to 4096, not '2x'\n" + kTry},
      {"time-out not a number", {"--timeout-ms", "soon", "-"}, "",
       "locate-score: --timeout-ms takes milliseconds from 1 to 86400000, not 'soon'\n" + kTry},
      {"bar above 13", {"--min-exposed", "14", "-"}, "",
       "locate-score: --min-exposed takes a number from 0 to 13, not '14'\n" + kTry},
      {"option without value", {"-", "--program"}, "",
       "locate-score: option '--program' needs a value\n" + kTry},
      {"short option without value", {"-", "-vj"}, "", "locate-score: option '-j' needs a value\n" + kTry},
      {"unknown letter in a bundle", {"-vxj4", "-"}, "", "locate-score: unknown option '-x'\n" + kTry},
      {"ambiguous prefix", {"--ver", "-"}, "",
       "locate-score: option '--ver' is ambiguous (--verbose, --version)\n" + kTry},
      {"value for an option without one", {"--verbose=yes", "-"}, "",
       "locate-score: option '--verbose' takes no value\n" + kTry},
      {"program missing", {"--program", "/nonexistent/locate-point", "-"}, "",
       "locate-score: cannot run /nonexistent/locate-point: No such file or directory\n"},
      {"program a folder", {"--program", EXAMPLES_DIR, "-"}, "1 => ERROR\n",
       "locate-score: cannot run " EXAMPLES_DIR ": Is a directory\n"},
      {"program a script without #!", {"--program", TEST_PROGRAMS_DIR "/not-a-program", "-"},
       "1 => ERROR\n",
       "locate-score: cannot run " TEST_PROGRAMS_DIR "/not-a-program: Exec format error (neither a "
       "program nor a script starting with #!)\n"},
      {"program a script whose interpreter is missing",
       {"--program", TEST_PROGRAMS_DIR "/lost-interpreter", "-"}, "1 => ERROR\n",
       "locate-score: cannot run " TEST_PROGRAMS_DIR "/lost-interpreter: its interpreter "
       "/nonexistent/sh: No such file or directory\n"},
      {"program name in no folder of PATH", {"--program", "locate-point", "-"}, "1 => ERROR\n",
       "locate-score: cannot run locate-point: not found in PATH\n", {"PATH=/nonexistent:" EXAMPLES_DIR}},
      {"program name and no PATH", {"--program", "locate-point", "-"}, "1 => ERROR\n",
       "locate-score: cannot run locate-point: not found in PATH\n"},
      {"missing file", {"/nonexistent/x.cases"}, "",
       "/nonexistent/x.cases: cannot read: No such file or directory\n"
       "locate-score: nothing run: 1 error in the case files\n"},
      {"unknown format", {"--format", "xml", "-"}, "",
       "locate-score: --format takes text, json, mutation-report, markdown, tap, junit, github, html, "
       "map, csv or gradescope, not 'xml'\n" +
           kTry},
      {"two reports on standard output", {"--format", "json", "--format=tap", "-"}, "",
       "locate-score: only one report can go to standard output: give -o FILE after all other "
       "--format\n" +
           kTry},
      {"two -o for one report", {"--format", "json", "-o", "a.json", "-ob.json", "-"}, "",
       "locate-score: two -o for one report ('a.json' and 'b.json'): give a --format before each "
       "-o\n" +
           kTry},
      {"two reports to one file", {"-o", "r", "--format", "tap", "--output=r", "-"}, "",
       "locate-score: two reports to one file 'r'\n" + kTry},
      {"report file not writable", {"--format", "json", "-o", "/nonexistent/r.json", "-"},
       "1 => ERROR\n", "locate-score: cannot write /nonexistent/r.json: No such file or directory\n"},
      {"malformed lines", {kAllThirteen, "-"}, "ok: 1 => ERROR\n0 0 10 5 5 0 TOP\n1 => top\n",
       "<stdin>:2: no '=>' between the input and the expected answer\n"
       "<stdin>:3: 'top' is not a position word (OUTSIDE, INSIDE, TOP-LEFT, TOP-RIGHT, "
       "BOTTOM-LEFT, BOTTOM-RIGHT, LEFT, RIGHT, TOP, BOTTOM, ERROR) nor empty\n"
       "locate-score: nothing run: 2 errors in the case files\n"},
      {"a name with a blank, and a name twice", {"-"},
       "d e: 0 0 10 5 5 0 => TOP\nedge: 1 => ERROR\nedge: 2 => ERROR\n",
       R"(<stdin>:1: 'd e' is not a name: a name has no blanks (write a ':' of the input as \x3A))"
       "\n<stdin>:3: 'edge' already names the case at <stdin>:2\n"
       "locate-score: nothing run: 2 errors in the case files\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunScore(c.args, c.input, c.environment);
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
  }
}

// A case file that opens but cannot be read, standard input included, is an
// error like a missing file: status 1 and nothing run.
TEST(LocateScore, UnreadableCaseFilesRunNothing) {
  const struct {
    const char* name;
    std::string command;  // run by sh, locate-score as "$SCORE"
    std::string file;     // as the error names it
    std::string reason;
  } cases[] = {
      {"a folder", R"("$SCORE" .)", ".", "Is a directory"},
      {"a folder as /dev/stdin", R"("$SCORE" /dev/stdin < .)", "/dev/stdin", "Is a directory"},
      {"memory that is not mapped", R"("$SCORE" /proc/self/mem)", "/proc/self/mem",
       "Input/output error"},
      {"standard input closed", R"("$SCORE" - <&-)", "<stdin>", "Bad file descriptor"},
      {"standard input a folder", R"("$SCORE" - < .)", "<stdin>", "Is a directory"},
      {"standard input open for writing only", R"("$SCORE" - 0>>/dev/null)", "<stdin>",
       "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProcess("/bin/sh", {"-c", c.command}, "",
                                       {.environment = {std::string("SCORE=") + LOCATE_SCORE_PATH}});
    EXPECT_EQ(c.file + ": cannot read: " + c.reason +
                  "\nlocate-score: nothing run: 1 error in the case files\n",
              outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
  }
}

// An endless line, of a file or of standard input, stops at the cap with an
// error naming the file and the line; so much of shorter lines that the
// memory runs out is a message and status 1, not an abort.
TEST(LocateScore, EndlessInputsEndInAnError) {
  const std::string over = "line longer than 1 MiB (1048576 bytes): the rest of the file is not read\n"
                           "locate-score: nothing run: 1 error in the case files\n";
  const struct {
    const char* name;
    std::string command;  // run by sh, locate-score as "$SCORE"
    std::string err;
    bool underAddressSanitizer = true;  // whether the row can run there
  } cases[] = {
      {"/dev/zero as a case file", R"("$SCORE" /dev/zero)", "/dev/zero:1: " + over},
      {"an endless line on standard input", R"(yes | tr -d '\n' | "$SCORE" -)", "<stdin>:1: " + over},
      {"an endless line after a case", R"({ echo 'a: 1 => ERROR'; cat /dev/zero; } | "$SCORE" -)",
       "<stdin>:2: " + over},
      // The sanitizer reserves more address space than any limit leaves.
      {"cases until the memory runs out", R"(ulimit -v 400000 && yes '1 => ERROR' | "$SCORE" -)",
       "locate-score: out of memory\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (kAddressSanitizer && !c.underAddressSanitizer) continue;
    const Outcome outcome = RunProcess(
        "/bin/sh", {"-c", c.command}, "",
        {.environment = {std::string("SCORE=") + LOCATE_SCORE_PATH, "PATH=/usr/bin:/bin"}});
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
  }
}

TEST(LocateScore, HelpAndVersion) {
  const Outcome help = RunScore({"--help"});
  EXPECT_EQ("Usage: locate-score [OPTION]... FILE...", FirstLine(help.out));
  EXPECT_EQ(0, help.status);
  for (const char* format : {"text ", "json ", "mutation-report ", "markdown ", "tap "}) {
    EXPECT_NE(std::string::npos, help.out.find(std::string("\n  ") + format)) << format;
  }
  const Outcome version = RunScore({"--version"});
  const std::string viewer =
      RunScore({"--format", "html", "-o", "/dev/null", "/dev/null"}).status == 1
          ? ""
          : "Its report viewer, for --format html, is under the Apache License 2.0.\n";
  EXPECT_EQ("locate-score 2.0.0\nCopyright (c) 2026 The locate-point authors, under the MIT License.\n" + viewer,
            version.out);
  EXPECT_EQ(0, version.status);
}

// `report` in `format` as it reads where no case took another's runs: the
// sentence and the JSON fields that say it left out.
std::string WithoutSharedRuns(std::string report, const std::string& format) {
  if (format == "json") {
    nlohmann::json json = nlohmann::json::parse(report);
    json["summary"].erase("runsMade");
    json["summary"].erase("casesSharingRuns");
    return json.dump();
  }
  const std::size_t at = report.find("runs shared: ");
  if (at == std::string::npos) return report;
  const std::size_t end = report.find('\n', at);
  return report.erase(at, end - at + (format == "markdown" ? 2 : 1));
}

// Inputs made to trip a reader: odd bytes, numbers past the range, signs and
// points, nothing at all.
const std::string kHostileCases = "empty: =>\n"
                                  "overflow: 0 0 99999999999 5 3 2 => ERROR\n"
                                  "bytes: \\xff\\xfe\\x00 0 10 5 3 2 => ERROR\n"
                                  "signs: +0 -0 10 5 +3 2 => INSIDE\n"
                                  "point: 0 0 10.5 5 3 2 => ERROR\n"
                                  "trailing: 0 0 10 5 3 2 junk\\n\\x01 => INSIDE\n"
                                  "spaces: \\t\\n0\\r 0 10 5 3 2 => INSIDE\n";

struct ProgramModeCase {
  const char* name;
  std::string file;  // empty: the hostile cases
};

void PrintTo(const ProgramModeCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreProgramMode : public testing::TestWithParam<ProgramModeCase> {};

// The built program gives the very report the library gives in-process, in
// text and in JSON, for the examples and for inputs made to trip a reader.
TEST_P(LocateScoreProgramMode, MatchesInProcess) {
  const TempDir dir;
  std::string file = GetParam().file;
  if (file.empty()) {
    file = dir / "hostile.cases";
    WriteFile(file, kHostileCases);
  }
  for (const char* format : {"text", "json"}) {
    SCOPED_TRACE(format);
    const Outcome inProcess = RunScore({"--format", format, file});
    const Outcome program = RunScore({"--format", format, "--program", LOCATE_POINT_PATH, "-j", "4", "--timeout-ms", kPatientMs, file});
    EXPECT_EQ(WithoutSharedRuns(inProcess.out, format), WithoutSharedRuns(program.out, format));
    EXPECT_EQ(inProcess.status, program.status);
    EXPECT_EQ(inProcess.err, program.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LocateScoreProgramMode,
                         testing::Values(ProgramModeCase{"AllThirteen", kAllThirteen},
                                         ProgramModeCase{"Careless", kCareless},
                                         ProgramModeCase{"KnownKills", KNOWN_KILLS_PATH},
                                         ProgramModeCase{"Hostile", ""}),
                         [](const auto& row) { return std::string(row.param.name); });

// A program in `dir` that adds a line to `log` for each run, its
// implementation and its input quoted, then runs as `program` on that input.
std::string LoggingProgram(const TempDir& dir, const std::string& log, const std::string& program) {
  std::string path = dir / "logging";
  const std::string input = dir / "input.";
  WriteFile(path, "#!/bin/bash\nIFS= read -r -d '' input\nprintf '%s %q\\n' \"$1\" \"$input\" >> '" + log +
                      "'\nprintf '%s' \"$input\" > '" + input + "'$$\nexec '" + program + "' \"$@\" < '" + input +
                      "'$$\n");
  chmod(path.c_str(), 0755);
  return path;
}

std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream text(std::filesystem::exists(path) ? ReadFile(path) : "");
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The time limit of a run that hangs: one that ends, a flood of output
// included, ends well within it even on a busy machine.
const std::string kHangLimitMs = "3000";

constexpr std::size_t kRounds = 4;
const std::vector<std::string> kRepeatedInputs = {"0 0 10 5 3 2", "0 0 10 5 0 0", "0 0 10 5 10 5", "0 0 10 5 11 2",
                                                  "0 0 -10 5 3 2"};

// kRounds rounds of the repeated inputs, the fourth of the second round with
// a wrong expectation: the same runs, another verdict.
std::string RepeatedCases() {
  const std::vector<std::string> words = {"INSIDE", "TOP-LEFT", "BOTTOM-RIGHT", "OUTSIDE", "ERROR"};
  std::string cases;
  for (std::size_t round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < kRepeatedInputs.size(); ++i) {
      std::ostringstream line;
      line << 'c' << round << '-' << i << ": " << kRepeatedInputs[i] << " => "
           << (round == 1 && i == 3 ? words[0] : words[i]) << '\n';
      cases += line.str();
    }
  }
  return cases;
}

// The reports that show no map, so that the probes do not run a program.
const std::vector<std::string> kMapless = {"text", "mutation-report", "tap", "junit", "github", "gradescope"};
const std::vector<std::string> kAllFormats = {"text", "json",  "mutation-report", "markdown",
                                              "tap",  "junit", "github",          "gradescope"};

struct SharedRunsCase {
  const char* name;
  std::vector<std::string> args;  // none: in-process
  std::vector<std::string> environment;
  const std::vector<std::string>& formats;
};

void PrintTo(const SharedRunsCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreSharedRuns : public testing::TestWithParam<SharedRunsCase> {};

// Every report gives the same bytes whether each case was run or cases with
// the same input shared its runs (the autograder's time aside), in-process
// and with --program, with crashes, time-outs, floods and failed exits among
// the shared runs, but that a report with figures says runs were shared;
// shared, a distinct input is run once an implementation.
TEST_P(LocateScoreSharedRuns, LeaveEveryReportAsItWas) {
  const SharedRunsCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "repeated.cases";
  WriteFile(file, RepeatedCases());
  const std::string sharedLog = dir / "shared-runs";
  const std::string eachLog = dir / "each-runs";
  std::vector<Outcome> outcomes;
  for (const bool share : {true, false}) {
    std::vector<std::string> args = c.args;
    if (!c.args.empty()) {
      const std::string program = LoggingProgram(dir, share ? sharedLog : eachLog, FAKE_LOCATE_POINT_PATH);
      args.insert(args.end(), {"--program", program, "-j", "4"});
    }
    if (!share) args.emplace_back("--no-share-runs");
    for (const std::string& format : c.formats) {
      args.insert(args.end(), {"--format", format, "-o", dir / (format + (share ? ".shared" : ".each"))});
    }
    args.push_back(file);
    outcomes.push_back(RunScore(args, "", c.environment));
  }
  EXPECT_EQ(3, outcomes[0].status) << outcomes[0].err;
  EXPECT_EQ(outcomes[0].status, outcomes[1].status);
  EXPECT_EQ(outcomes[0].out, outcomes[1].out);
  EXPECT_EQ(outcomes[0].err, outcomes[1].err);
  for (const std::string& format : c.formats) {
    SCOPED_TRACE(format);
    std::string shared = ReadFile(dir / (format + ".shared"));
    std::string each = ReadFile(dir / (format + ".each"));
    if (format == "gradescope") {
      const auto untimed = [](const std::string& text) {
        nlohmann::json json = nlohmann::json::parse(text);
        json.erase("execution_time");
        return json;
      };
      EXPECT_EQ(untimed(shared), untimed(each));
    } else if (c.args.empty()) {
      EXPECT_EQ(shared, each);
    } else {
      const bool hasFigures = format == "text" || format == "json" || format == "markdown";
      EXPECT_EQ(hasFigures, shared != WithoutSharedRuns(shared, format)) << "the runs shared are said";
      EXPECT_EQ(WithoutSharedRuns(shared, format), format == "json" ? nlohmann::json::parse(each).dump() : each);
    }
  }
  EXPECT_NE(std::string::npos, ReadFile(dir / "text.shared").find("c3-4"));
  if (c.args.empty()) return;
  // Shared, each implementation ran each distinct input once, but for the
  // check of the program, the first run, which the same run repeats.
  const std::vector<std::string> shared = LinesOf(sharedLog);
  const std::vector<std::string> each = LinesOf(eachLog);
  std::map<std::string, std::size_t> times;
  for (const std::string& line : shared) ++times[line];
  for (const auto& [line, count] : times) {
    EXPECT_EQ(line == shared.front() ? 2U : 1U, count) << line;
  }
  EXPECT_EQ(std::set<std::string>(shared.begin(), shared.end()), std::set<std::string>(each.begin(), each.end()));
  EXPECT_LE(shared.size() + (kRounds - 1) * kRepeatedInputs.size() * 14, each.size()) << "runs shared";
}

// Runs that hang meet the time limit, and only those: the misbehaving runs
// are those of the first input, the others end well within it, and the
// probes, which would hang too, are not run; the probes run with runs that
// end, under a limit no load reaches.
INSTANTIATE_TEST_SUITE_P(
    Modes, LocateScoreSharedRuns,
    testing::Values(SharedRunsCase{"InProcess", {}, {}, kAllFormats},
                    SharedRunsCase{"ProgramWithHangingRuns",
                                   {"--timeout-ms", kHangLimitMs},
                                   {"FAKE_LOCATE_POINT=hang=3,crash=6,flood=8,fail=11",
                                    "FAKE_LOCATE_POINT_ON=0 0 10 5 3 2"},
                                   kMapless},
                    SharedRunsCase{"ProgramWithTheProbes",
                                   {"--timeout-ms", "60000"},
                                   {"FAKE_LOCATE_POINT=crash=6,flood=8,fail=11"},
                                   kAllFormats}),
    [](const auto& row) { return std::string(row.param.name); });

// Whether process `pid` lives and runs `name`: neither gone nor a zombie.
bool Lives(pid_t pid, const std::string& name) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(") ");
  return end != std::string::npos && stat.find("(" + name + ")") != std::string::npos &&
         end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// A program that leaves processes behind gets its own result at once, not a
// wait for the time limit while what it left holds its output open; and
// nothing it left outlives the run: not a process in its group, nor one in
// a session of its own, nor an orphan of one that has ended.
TEST(LocateScore, ProgramLeavingProcessesBehind) {
  const TempDir dir;
  const std::string script = dir / "leaves-sleep";
  const std::string pids = dir / "pids";
  std::ofstream(script) << "#!/bin/sh\n"
                           "sleep 737 & echo $! >>" << pids << "\n"
                           "setsid sleep 737 & echo $! >>" << pids << "\n"
                           "setsid sh -c 'sleep 737 & echo $! >>" << pids << "'\n"
                           "exec " << LOCATE_POINT_PATH << " \"$@\"\n";
  chmod(script.c_str(), 0700);
  const Outcome program = RunScore({"--program", script, "--timeout-ms", "600000", kAllThirteen});
  const Outcome inProcess = RunScore({kAllThirteen});
  EXPECT_EQ(inProcess.out, program.out);
  EXPECT_EQ(inProcess.status, program.status);
  std::ifstream left(pids);
  std::vector<pid_t> living;
  int count = 0;
  for (pid_t pid = 0; left >> pid; ++count) {
    if (Lives(pid, "sleep")) living.push_back(pid);
  }
  EXPECT_EQ(3 * (15 * 14 + 1), count) << "three a run, and the program's trial run";
  EXPECT_EQ(0U, living.size()) << "left alive, the first: " << (living.empty() ? 0 : living[0]);
  for (const pid_t pid : living) kill(pid, SIGKILL);
}

// A run has no controlling terminal, so what a program writes to /dev/tty
// cannot draw over the progress bar: opening it fails.
TEST(LocateScore, RunsHaveNoControllingTerminal) {
  const TempDir dir;
  const std::string script = dir / "writes-to-tty";
  std::ofstream(script) << "#!/bin/sh\n"
                           "if (echo DRAWN-OVER-THE-BAR >/dev/tty) 2>/dev/null; then exit 3; fi\n"
                           "exec " << LOCATE_POINT_PATH << " \"$@\"\n";
  chmod(script.c_str(), 0700);
  const Outcome onTerminal = RunProcess(LOCATE_SCORE_PATH, {"--program", script, kCareless}, "",
                                        {.sink = Sink::Terminal, .environment = {"TERM=dumb", "NO_COLOR=1"}});
  EXPECT_EQ(std::string::npos, onTerminal.out.find("DRAWN")) << onTerminal.out;
  EXPECT_NE(std::string::npos, onTerminal.out.find("exposed 2 of 13 faulty implementations")) << onTerminal.out;
  EXPECT_EQ(2, onTerminal.status);
}

// A stop signal ignored by the caller (SIGHUP under nohup, SIGINT for a
// background job of a script) neither stops the run nor replaces the report
// with an incomplete one, and stays ignored in the programs it runs.
TEST(LocateScore, StopSignalsIgnoredOnEntryStayIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const TempDir dir;
    const std::string cases = dir / "one.cases";
    const std::string report = dir / "r.txt";
    WriteFile(cases, "inside: 0 0 10 5 3 2 => INSIDE\n");
    WriteFile(report, "the old report\n");
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      std::signal(signal, SIG_IGN);
      std::string fake = "FAKE_LOCATE_POINT=hang=1";
      std::string pidDir = "FAKE_PID_DIR=" + dir.path;
      char* const envp[] = {fake.data(), pidDir.data(), nullptr};
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execle(LOCATE_SCORE_PATH, LOCATE_SCORE_PATH, "--program", FAKE_LOCATE_POINT_PATH, "--timeout-ms",
             "600000", "-o", report.c_str(), cases.c_str(), nullptr, envp);
      _exit(127);
    }
    const auto hung = [&] {
      std::vector<pid_t> found;
      for (const std::string& name : NamesIn(dir.path)) {
        if (name.find_first_not_of("0123456789") == std::string::npos) found.push_back(std::atoi(name.c_str()));
      }
      return found;
    };
    for (int wait = 0; wait < 1000 && hung().empty(); ++wait) usleep(10'000);
    const std::vector<pid_t> runs = hung();
    ASSERT_EQ(1U, runs.size()) << "the hanging run has started";
    const std::string status = ReadFile("/proc/" + std::to_string(runs[0]) + "/status");
    const std::size_t ignored = status.find("SigIgn:\t");
    ASSERT_NE(std::string::npos, ignored);
    const unsigned long long mask = std::stoull(status.substr(ignored + 8, 16), nullptr, 16);
    EXPECT_NE(0U, mask & (1ULL << (signal - 1))) << "ignored in the run";
    // The signal is pending in locate-score and its workers, sent to their
    // group as a terminal's would be, before the hanging run ends as a crash.
    kill(-pid, signal);
    kill(runs[0], SIGKILL);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(2, WEXITSTATUS(wstatus));
    EXPECT_EQ("exposed 2 of 13 faulty implementations · 1 case, 0 wrong", FirstLine(ReadFile(report)));
  }
}

// Under a process limit that leaves no thread to be had, the in-process runs
// are made on the calling thread alone (as nobody, should the test run as
// root, whom the limit does not bind).
TEST(LocateScore, InProcessWithoutThreads) {
  const ReachableCopies copies;
  const std::string file = copies.dir / "many.cases";
  {
    std::ofstream cases(file);
    for (int i = 0; i < 2000; ++i) cases << "0 0 10 5 3 2 => INSIDE\n";
  }
  chmod(file.c_str(), 0644);
  int out[2];
  ASSERT_EQ(0, pipe(out));
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const rlimit one{1, 1};
    if ((getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) ||
        setrlimit(RLIMIT_NPROC, &one) != 0) {
      _exit(126);
    }
    // The leak checker of a sanitizer build needs a thread of its own at exit.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(copies.score.c_str(), copies.score.c_str(), "-j", "8", file.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  const Outcome unlimited = RunScore({"-j", "8", file});
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(unlimited.status, WEXITSTATUS(wstatus));
  EXPECT_EQ(unlimited.out, report);
}

std::vector<pid_t> PidsIn(const std::string& dir) {
  std::vector<pid_t> pids;
  for (const std::string& name : NamesIn(dir)) pids.push_back(std::atoi(name.c_str()));
  return pids;
}

// A hang is killed at the time limit and shown as a time-out; a crash, a
// flood of output and an exit status other than 0 each expose and are shown
// as such.
TEST(LocateScore, MisbehavingProgram) {
  const TempDir pidDir;
  const Outcome outcome = RunScore(
      {"--program", FAKE_LOCATE_POINT_PATH, "--timeout-ms", kHangLimitMs, "-"},
      "inside: 0 0 10 5 3 2 => INSIDE\n",
      {"FAKE_LOCATE_POINT=hang=3,crash=6,flood=8,fail=11", "FAKE_PID_DIR=" + pidDir.path});
  EXPECT_EQ(
      "exposed 5 of 13 faulty implementations · 1 case, 0 wrong\n"
      "\n"
      "not exposed by any case: 1 2 4 5 7 9 12 13\n"
      "\n"
      "x wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
      "  N not started  - wrong case\n"
      "\n"
      "case    place      1  2  3  4  5  6  7  8  9 10 11 12 13\n"
      "inside  <stdin>:1  .  .  T  .  .  C  .  O  .  x  E  .  .\n"
      "\n"
      "next: -v shows what would expose the survivors; locate-score suggest FILE >> FILE adds cases that do\n",
      outcome.out);
  EXPECT_EQ(2, outcome.status);

  const std::vector<pid_t> hung = PidsIn(pidDir.path);
  ASSERT_EQ(1U, hung.size());
  EXPECT_EQ(-1, kill(hung[0], 0)) << "the hung run still lives";
  EXPECT_EQ(ESRCH, errno);
}

// Runs sit in process groups of their own, out of reach of a terminal's
// signals, so a stopped locate-score kills them itself before it ends; an
// earlier report stays as it was, and no temporary file is left.
TEST(LocateScore, TerminatedRunKillsItsRuns) {
  const TempDir pids;
  const std::string& pidDir = pids.path;
  const TempDir reportDir;
  const std::string report = reportDir / "r.txt";
  std::ofstream(report) << "the old report\n";
  const pid_t pid = fork();
  if (pid == 0) {
    std::string fake = "FAKE_LOCATE_POINT=hang=1,hang=2";
    std::string dir = "FAKE_PID_DIR=" + pidDir;
    char* const envp[] = {fake.data(), dir.data(), nullptr};
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execle(LOCATE_SCORE_PATH, LOCATE_SCORE_PATH, "--program", FAKE_LOCATE_POINT_PATH, "-j", "2",
           "--timeout-ms", "600000", "-o", report.c_str(), kAllThirteen.c_str(), nullptr, envp);
    _exit(127);
  }
  // Both hanging runs have started once both have written their pids.
  for (int wait = 0; wait < 1000 && PidsIn(pidDir).size() < 2; ++wait) usleep(10'000);
  const std::vector<pid_t> hung = PidsIn(pidDir);
  kill(pid, SIGTERM);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_EQ(SIGTERM, WTERMSIG(wstatus));
  ASSERT_EQ(2U, hung.size());
  for (const pid_t run : hung) EXPECT_EQ(-1, kill(run, 0)) << "run " << run << " still lives";
  EXPECT_EQ(std::vector<std::string>{"r.txt"}, NamesIn(reportDir.path));
  EXPECT_EQ("the old report\n", ReadFile(report));
}

// A worker killed in the middle of a run loses it, and the results it had not
// sent yet: they are made again, and the score is the true one.
TEST(LocateScore, RunsOfALostWorkerAreMadeAgain) {
  const TempDir markDir;
  const Outcome outcome = RunScore({"--program", FAKE_LOCATE_POINT_PATH, "-j", "3", "--min-exposed", "2", "-"},
                                   "inside: 0 0 10 5 3 2 => INSIDE\n",
                                   {"FAKE_LOCATE_POINT=lose=5", "FAKE_PID_DIR=" + markDir.path});
  EXPECT_EQ(
      "exposed 1 of 13 faulty implementations · 1 case, 0 wrong\n"
      "\n"
      "not exposed by any case: 1 2 3 4 5 6 7 8 9 11 12 13\n"
      "\n"
      "x wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
      "  N not started  - wrong case\n"
      "\n"
      "case    place      1  2  3  4  5  6  7  8  9 10 11 12 13\n"
      "inside  <stdin>:1  .  .  .  .  .  .  .  .  .  x  .  .  .\n"
      "\n"
      "next: -v shows what would expose the survivors; locate-score suggest FILE >> FILE adds cases that do\n",
      outcome.out);
  EXPECT_EQ(2, outcome.status);
  EXPECT_EQ(std::vector<std::string>{"lost-5"}, NamesIn(markDir.path)) << "no worker was lost";
}

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order rows read them
struct ProcessLimitCase {
  const char* name;
  rlim_t processes;  // at most, for locate-score, its workers and their runs together
  std::vector<std::string> args;
  std::string input;
  std::string summary;  // the first line of standard output
  std::string err;
  int status;
};

void PrintTo(const ProcessLimitCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreUnderAProcessLimit : public testing::TestWithParam<ProcessLimitCase> {};

// locate-score run by a user of its own with no other process, so that the
// limit leaves exactly the room the row says; a start that fails for it is
// tried again, and what is still not made leaves the score incomplete, with
// status 4, never a success.
TEST_P(LocateScoreUnderAProcessLimit, RetriesOrTellsTheScoreIsIncomplete) {
  const ProcessLimitCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a program as a user of its own";
  // A user no other test process is: none runs with the same pid.
  const auto user = static_cast<uid_t>(200'000 + getpid());
  const ReachableCopies copies;
  std::vector<std::string> args = {"--program", copies.point};
  for (const std::string& arg : c.args) args.push_back(arg == kCareless ? copies.careless : arg);
  // The leak checker of a sanitized build needs a thread at the end.
  const Outcome outcome =
      RunProcess(copies.score, args, c.input,
                 {.environment = {"ASAN_OPTIONS=detect_leaks=0"}, .user = user,
                  .processLimit = c.processes});
  if (outcome.status == 126) GTEST_SKIP() << "this root may not take another user's id";
  EXPECT_EQ(c.summary, FirstLine(outcome.out));
  EXPECT_EQ(c.err, outcome.err);
  EXPECT_EQ(c.status, outcome.status);
}

const std::string kInside = "inside: 0 0 10 5 3 2 => INSIDE\n";

const ProcessLimitCase kProcessLimitCases[] = {
    {"OneRunAtATimeForFifteenWorkers", 17, {"-j", "15", "--min-exposed", "5", "-"}, kInside,
     "exposed 1 of 13 faulty implementations · 1 case, 0 wrong", "", 2},
    {"RoomForFewerWorkersThanAsked", 8, {"-j", "15", kCareless}, "",
     "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong", "", 2},
    {"NoRoomForAnyRun", 2, {"-j", "4", "--min-exposed", "0", "-"}, kInside,
     "exposed 0 of 13 faulty implementations · 1 case, 0 wrong · incomplete: 14 runs not made", "",
     4},
    {"NoRoomToRunACaseThatWouldBeWrong", 2, {"-"}, kWrongCase,
     "exposed 0 of 13 faulty implementations · 1 case, 0 wrong · incomplete: 14 runs not made", "",
     4},
    {"NoRoomEvenToTryTheProgram", 1, {"-"}, kInside,
     "exposed 0 of 13 faulty implementations · 1 case, 0 wrong · incomplete: 14 runs not made", "",
     4},
};
INSTANTIATE_TEST_SUITE_P(Runs, LocateScoreUnderAProcessLimit, testing::ValuesIn(kProcessLimitCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A folder that cannot be listed, given or in a folder given, gets its row
// with the reason, the other rows are scored, and the run exits with 1. Root
// lists any folder, so as root the run is made as a user of its own.
TEST(LocateScoreEach, FolderThatCannotBeListed) {
  const ReachableCopies copies;
  const TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const std::string locked = dir / "locked";
  const std::string group = dir / "class";
  ASSERT_EQ(0, mkdir(locked.c_str(), 0));
  ASSERT_EQ(0, mkdir(group.c_str(), 0755));
  ASSERT_EQ(0, mkdir((group + "/alice").c_str(), 0));
  ASSERT_EQ(0, mkdir((group + "/bob").c_str(), 0755));
  std::filesystem::copy_file(kCareless, group + "/bob/cases.txt");
  chmod((group + "/bob/cases.txt").c_str(), 0644);

  const std::string header =
      "file,student,cases,valid,wrong,exposed,surviving,smallest_set,error,exposes_1,exposes_2,exposes_3,exposes_4,"
      "exposes_5,exposes_6,exposes_7,exposes_8,exposes_9,exposes_10,exposes_11,exposes_12,exposes_13\r\n";
  const std::string notScored(13, ',');
  const struct {
    const char* name;
    std::string folder;
    std::string out;
    std::string err;
  } cases[] = {
      {"a folder given", locked,
       header + locked + ",locked,,,,,,," + locked + ": cannot read: Permission denied" + notScored + "\r\n",
       "1 file, 1 not scored for errors\n"},
      {"a student's folder", group,
       header + group + "/alice,alice,,,,,,," + group + "/alice: cannot read: Permission denied" + notScored + "\r\n" +
           group + "/bob,bob,8,8,0,2,1 2 3 4 5 6 7 8 11 12 13,2,,0,0,0,0,0,0,0,0,1,1,0,0,0\r\n",
       "2 files, 1 not scored for errors\n"},
  };
  RunOptions options{.environment = {"ASAN_OPTIONS=detect_leaks=0"}};
  if (geteuid() == 0) {
    options.user = static_cast<uid_t>(200'000 + getpid());
    options.processLimit = 64;  // a limit of its own, below any hard limit, for a user with no other process
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProcess(copies.score, {"--each", "--format", "csv", c.folder}, "", options);
    if (outcome.status == 126) GTEST_SKIP() << "this root may not take another user's id";
    EXPECT_EQ(c.out, outcome.out);
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ(1, outcome.status);
  }
}

TEST(LocateScore, CrashingReferenceMakesTheCaseWrong) {
  const Outcome outcome = RunScore({"--program", FAKE_LOCATE_POINT_PATH, "-"},
                                   "inside: 0 0 10 5 3 2 => INSIDE\n", {"FAKE_LOCATE_POINT=crash=0"});
  EXPECT_NE(std::string::npos,
            outcome.out.find("  inside at <stdin>:1: input 0 0 10 5 3 2, expected INSIDE, the reference said nothing, "
                             "killed by signal 6 (Aborted)\n"));
  EXPECT_EQ(3, outcome.status);
  const Outcome json = RunScore({"--format", "json", "--program", FAKE_LOCATE_POINT_PATH, "-"},
                                "inside: 0 0 10 5 3 2 => INSIDE\n", {"FAKE_LOCATE_POINT=crash=0"});
  const nlohmann::json report = nlohmann::json::parse(json.out);
  const nlohmann::json& only = report["cases"][0];
  EXPECT_EQ("", only["reference"]);
  EXPECT_EQ("nothing, killed by signal 6 (Aborted)", only["referenceAnswer"]);
  EXPECT_TRUE(only["wrong"]);
}

TEST(LocateScore, ColourOnlyOnATerminalWithoutNoColorOrDumbTerm) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
    bool colour;
  } cases[] = {
      {"a terminal", {}, true},
      {"NO_COLOR=1", {"NO_COLOR=1"}, false},
      {"NO_COLOR set to nothing", {"NO_COLOR="}, false},
      {"TERM=dumb", {"TERM=dumb"}, false},
      {"another TERM", {"TERM=xterm-256color"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written =
        RunProcess(LOCATE_SCORE_PATH, {kAllThirteen}, "",
                   {.sink = Sink::Terminal, .environment = c.environment})
            .out;
    EXPECT_NE(std::string::npos, written.find("exposed 13 of 13"));
    EXPECT_EQ(c.colour, written.find("\x1b[") != std::string::npos);
  }
  EXPECT_EQ(std::string::npos, RunScore({kAllThirteen}).out.find("\x1b["));
}

// Checks a TAP stream strictly: the version line, the plan, then the points
// numbered 1 to the plan with diagnostics only after a failing point and
// comments only after the last point. Returns the points that fail, a TODO
// point not among them.
std::vector<int> FailingPoints(const std::string& tap) {
  std::istringstream lines(tap);
  std::string line;
  EXPECT_TRUE(std::getline(lines, line) && line == "TAP version 13") << line;
  EXPECT_TRUE(std::getline(lines, line) && std::regex_match(line, std::regex("1\\.\\.[0-9]+")))
      << line;
  const int plan = std::stoi(line.substr(3));
  const std::regex point(R"((not )?ok ([0-9]+) - (?:[^#\\]|\\.)*( # TODO [^#]*)?)");
  std::vector<int> failing;
  int points = 0;
  bool inDiagnostics = false;
  bool inComments = false;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (inDiagnostics) {
      EXPECT_TRUE(line.starts_with("  ")) << line;
      inDiagnostics = line != "  ...";
    } else if (line.starts_with("# ")) {
      inComments = true;
    } else if (line == "  ---") {
      EXPECT_FALSE(failing.empty() || failing.back() != points) << "diagnostics after a passing point";
      inDiagnostics = true;
    } else if (std::regex_match(line, match, point)) {
      EXPECT_FALSE(inComments) << "a point after the comments: " << line;
      EXPECT_EQ(++points, std::stoi(match[2])) << line;
      if (match[1].matched && !match[3].matched) failing.push_back(points);
    } else {
      ADD_FAILURE() << "not TAP: " << line;
    }
  }
  EXPECT_FALSE(inDiagnostics);
  EXPECT_EQ(plan, points);
  return failing;
}

// One run writes all the reports, each to its own file, and only the summary
// line to standard output; the status stays that of the score.
TEST(LocateScoreFormats, OneRunWritesEveryReport) {
  const TempDir dir;
  const Outcome outcome = RunScore({"--format", "text", "-o", dir / "r.txt", "--format", "json",
                                    "-o", dir / "r.json", "--format", "mutation-report", "-o",
                                    dir / "r.mutation.json", "--format", "markdown", "-o",
                                    dir / "r.md", "--format", "tap", "-o", dir / "r.tap",
                                    "--format", "junit", "-o", dir / "r.xml", "--format", "github",
                                    "-o", dir / "r.github", KNOWN_KILLS_PATH});
  const std::string summary = "exposed 4 of 13 faulty implementations · 7 cases, 1 wrong";
  EXPECT_EQ(3, outcome.status) << outcome.err;
  EXPECT_EQ(summary + "\n", outcome.out);
  EXPECT_EQ("", outcome.err);
  EXPECT_EQ(summary, FirstLine(ReadFile(dir / "r.txt")));
  EXPECT_EQ("### locate-score: " + summary, FirstLine(ReadFile(dir / "r.md")));

  const nlohmann::json json = nlohmann::json::parse(ReadFile(dir / "r.json"));
  EXPECT_EQ(summary, json["summary"]["line"]);
  EXPECT_EQ(nlohmann::json::parse("[1, 6, 9, 13]"), json["summary"]["exposedImplementations"]);
  EXPECT_EQ(nlohmann::json::parse("[6]"), json["analyses"]["exposingNothing"]);
  EXPECT_EQ(nlohmann::json::parse(R"([{"case": 1, "within": 0}])"), json["analyses"]["redundant"]);
  EXPECT_EQ(nlohmann::json::parse("[0, 3, 4, 5]"), json["analyses"]["smallestSet"]);

  // The wrong case, then the nine survivors, implementation N at point 7 + N.
  EXPECT_EQ((std::vector<int>{3, 9, 10, 11, 12, 14, 15, 17, 18, 19}), FailingPoints(ReadFile(dir / "r.tap")));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", FirstLine(ReadFile(dir / "r.xml")));
  EXPECT_EQ("::notice title=locate-score::" + summary + "\n", [&] {
    const std::string github = ReadFile(dir / "r.github");
    return github.substr(github.rfind("::notice"));
  }());
}

struct VerdictCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::vector<int> failing;  // the TAP points that fail the stream
};

// The TAP stream fails exactly when the run does: a survivor is a TODO once
// --min-exposed is met, and a failing point otherwise.
TEST(LocateScoreFormats, TapFailsWhenTheRunFails) {
  const std::vector<int> careless = {9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21};
  const VerdictCase cases[] = {
      {"all thirteen exposed", {kAllThirteen}, "", 0, {}},
      {"survivors under the bar", {kCareless}, "", 2, careless},
      {"survivors at the bar", {"--min-exposed", "2", kCareless}, "", 0, {}},
      {"survivors one below the bar", {"--min-exposed", "3", kCareless}, "", 2, careless},
      {"a wrong case at the bar", {"--min-exposed", "0", "-"}, kWrongCase, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"no case at all", {"--min-exposed", "0", "-"}, "", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--format", "tap"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunScore(args, c.input);
    EXPECT_EQ(c.status, outcome.status) << outcome.err;
    EXPECT_EQ(c.failing, FailingPoints(outcome.out));
  }
}

// Malformed lines run nothing, and the GitHub report annotates each; the
// other reports are not written.
TEST(LocateScoreFormats, GithubAnnotatesMalformedLines) {
  const TempDir dir;
  const Outcome outcome = RunScore({"--format", "json", "-o", dir / "r.json", "--format", "github", "-"},
                                   "ok: 1 => ERROR\n0 0 10 5 5 0 TOP\n");
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ(
      "::error file=<stdin>,line=2,title=malformed case::no '=>' between the input and the expected "
      "answer\n"
      "::notice title=locate-score::nothing run: 1 error in the case files\n",
      outcome.out);
  EXPECT_EQ("", ReadFile(dir / "r.json"));
}

// Errors of the case files run nothing, status 1, and reach the reports that
// tell them: GitHub annotations, a JUnit file with a failing test per error,
// results.json with a score of 0 and the errors; the JSON report is not
// written.
TEST(LocateScoreFormats, CaseErrorsReachTheReportsThatTellThem) {
  const std::string input = "ok: 1 => ERROR\n0 0 10 5 5 0 TOP\nok: 2 => ERROR\n";
  const std::string noArrow = "no &apos;=&gt;&apos; between the input and the expected answer";
  const std::string twice = "&apos;ok&apos; already names the case at &lt;stdin&gt;:1";
  const std::string cannotRead = "cannot read: No such file or directory";
  const struct {
    std::string format;
    std::string report;
  } rows[] = {
      {"github",
       "::error file=<stdin>,line=2,title=malformed case::no '=>' between the input and the expected answer\n"
       "::error file=<stdin>,line=3,title=malformed case::'ok' already names the case at <stdin>:1\n"
       "::error file=missing/x.cases,title=unreadable case file::" + cannotRead + "\n"
       "::notice title=locate-score::nothing run: 3 errors in the case files\n"},
      {"junit",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<testsuites name=\"locate-score\" tests=\"3\" failures=\"3\" errors=\"0\" skipped=\"0\">\n"
       "  <testsuite name=\"&lt;stdin&gt;\" tests=\"2\" failures=\"2\" errors=\"0\" skipped=\"0\">\n"
       "    <testcase classname=\"&lt;stdin&gt;\" name=\"malformed case (line 2)\" file=\"&lt;stdin&gt;\" line=\"2\">\n"
       "      <failure message=\"" + noArrow + R"(" type="malformed case">&lt;stdin&gt;:2: )" + noArrow +
           "&#10;</failure>\n"
       "    </testcase>\n"
       "    <testcase classname=\"&lt;stdin&gt;\" name=\"malformed case (line 3)\" file=\"&lt;stdin&gt;\" line=\"3\">\n"
       "      <failure message=\"" + twice + R"(" type="malformed case">&lt;stdin&gt;:3: )" + twice +
           "&#10;</failure>\n"
       "    </testcase>\n"
       "  </testsuite>\n"
       "  <testsuite name=\"missing/x.cases\" tests=\"1\" failures=\"1\" errors=\"0\" skipped=\"0\">\n"
       "    <testcase classname=\"missing/x.cases\" name=\"unreadable case file\" file=\"missing/x.cases\">\n"
       "      <failure message=\"" + cannotRead + R"(" type="unreadable case file">missing/x.cases: )" +
           cannotRead + "&#10;</failure>\n"
       "    </testcase>\n"
       "  </testsuite>\n"
       "</testsuites>\n"},
      {"gradescope",
       "{\n"
       "  \"score\": 0,\n"
       "  \"execution_time\": 0,\n"
       "  \"output\": \"<stdin>:2: no '=>' between the input and the expected answer\\nmissing/x.cases: " +
           cannotRead + "\\n<stdin>:3: 'ok' already names the case at <stdin>:1\\nnothing run: 3 errors in the "
           "case files\",\n"
       "  \"tests\": []\n"
       "}\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    const TempDir dir;
    WriteFile(dir / "r.json", "the old report\n");
    const std::string command = R"(cd "$1" && exec "$2" --format json -o r.json --format "$3" -o r - missing/x.cases)";
    const Outcome outcome =
        RunProcess("/bin/sh", {"-c", command, "sh", dir.path, LOCATE_SCORE_PATH, row.format}, input, {});
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ("<stdin>:2: no '=>' between the input and the expected answer\n"
              "missing/x.cases: " + cannotRead + "\n"
              "<stdin>:3: 'ok' already names the case at <stdin>:1\n"
              "locate-score: nothing run: 3 errors in the case files\n",
              outcome.err);
    EXPECT_EQ(row.report, ReadFile(dir / "r"));
    EXPECT_EQ("the old report\n", ReadFile(dir / "r.json"));
  }
}

// A case file named by an absolute path is annotated relative to the working
// directory, where GitHub looks for it.
TEST(LocateScoreFormats, GithubPathsAreRelative) {
  const TempDir dir;
  const std::string file = dir / "r.tap";  // a name the directory cleans up
  std::ofstream(file) << "wrong: 0 0 10 5 3 2 => OUTSIDE\n";
  const Outcome outcome = RunProcess("/bin/sh", {"-c", R"(cd "$1" && exec "$2" --format github "$3")", "sh",
                                                 dir.path, LOCATE_SCORE_PATH, file},
                                     "", {});
  EXPECT_EQ(3, outcome.status) << outcome.err;
  EXPECT_EQ("::error file=r.tap,line=1,title=wrong case wrong::expected OUTSIDE, the reference said INSIDE",
            FirstLine(outcome.out));
}

// Twenty thousand cases would pass GitHub's 1,024 KiB for a step summary:
// the matrix leaves rows out and says so.
TEST(LocateScoreFormats, MarkdownWithinTheSummaryLimit) {
  std::string input;
  for (int i = 0; i < 20'000; ++i) input += "0 0 10 5 3 2 => INSIDE\n";
  const Outcome outcome = RunScore({"--format", "markdown", "-"}, input);
  EXPECT_EQ(2, outcome.status) << outcome.err;
  EXPECT_LE(outcome.out.size(), std::size_t{1024} * 1024);
  EXPECT_NE(std::string::npos, outcome.out.find(R"(| line-1 | \<stdin\>:1 |)"));
  EXPECT_NE(std::string::npos, outcome.out.find(" rows left out to keep within the summary's size limit (0 of "
                                                "cases that expose nothing, "));
}

// The page, or in a build without the viewer a refusal that says why.
TEST(LocateScoreFormats, HtmlPageOrRefusal) {
  const Outcome outcome = RunScore({"--format", "html", kCareless});
  if (outcome.status == 1) {
    EXPECT_EQ("locate-score: --format html needs the report viewer, which this locate-score was built "
              "without (run npm ci in score/viewer/ and build again)\n" + kTry,
              outcome.err);
    return;
  }
  EXPECT_EQ(2, outcome.status) << outcome.err;
  EXPECT_EQ("<!DOCTYPE html>", FirstLine(outcome.out));
  EXPECT_NE(std::string::npos, outcome.out.find("<title>locate-score: " + kCareless + "</title>"));
  EXPECT_NE(std::string::npos, outcome.out.find("<mutation-test-report-app title-postfix="));
}

// Each mutant sits on the `Makes(impl, N)` test of the check it switches off
// in the locator's source as it is now.
TEST(LocateScoreFormats, MutantsPointAtTheirChecks) {
  const Outcome outcome = RunScore({"--format", "mutation-report", kCareless});
  const nlohmann::json report = nlohmann::json::parse(outcome.out);
  std::vector<std::string> lines;
  std::istringstream source(ReadFile(LOCATOR_SOURCE_PATH));
  for (std::string line; std::getline(source, line);) lines.push_back(line);
  const nlohmann::json& mutants = report["files"]["locator/locator.cpp"]["mutants"];
  ASSERT_EQ(13U, mutants.size());
  for (const nlohmann::json& mutant : mutants) {
    SCOPED_TRACE(mutant["id"].get<std::string>());
    const nlohmann::json& start = mutant["location"]["start"];
    const nlohmann::json& end = mutant["location"]["end"];
    const auto line = start["line"].get<std::size_t>();
    ASSERT_LE(line, lines.size());
    ASSERT_EQ(start["line"], end["line"]);
    const auto column = start["column"].get<std::size_t>() - 1;
    const auto length = end["column"].get<std::size_t>() - 1 - column;
    EXPECT_EQ("Makes(impl, " + mutant["id"].get<std::string>() + ")",
              lines[line - 1].substr(column, length));
    const bool killed = mutant["id"] == "9" || mutant["id"] == "10";
    EXPECT_EQ(killed ? "Killed" : "Survived", mutant["status"]);
  }
}

struct PairingCase {
  const char* name;
  std::vector<std::string> args;  // "A" and "B" stand for files in a fresh directory
  std::string out;                // the first line of standard output
  std::string a;                  // the first line of file A
  std::string b;
};

TEST(LocateScoreFormats, EachOutputTakesTheLatestFormat) {
  const PairingCase cases[] = {
      {"text on standard output by default", {}, "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong", "", ""},
      {"-o before any --format is the text report", {"-o", "A", "--format", "json"}, "{",
       "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong", ""},
      {"-o - is standard output", {"--format", "tap", "-o", "-", "--format", "markdown", "-oA"},
       "TAP version 13", "### locate-score: exposed 2 of 13 faulty implementations · 8 cases, 0 wrong", ""},
      {"a --format without -o goes to standard output",
       {"--format", "json", "-o", "A", "--format", "tap", "--format=mutation-report", "--output", "B"},
       "TAP version 13", "{", "{"},
  };
  for (const PairingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      args.push_back(arg == "A" || arg == "B" ? dir / (arg == "A" ? "a" : "b")
                     : arg == "-oA"          ? "-o" + (dir / "a")
                                             : arg);
    }
    args.push_back(kCareless);
    const Outcome outcome = RunScore(args);
    EXPECT_EQ(2, outcome.status) << outcome.err;
    EXPECT_EQ(c.out, FirstLine(outcome.out));
    EXPECT_EQ(c.a, FirstLine(ReadFile(dir / "a")));
    EXPECT_EQ(c.b, FirstLine(ReadFile(dir / "b")));
  }
}

// A file name's control bytes reach the terminal escaped.
TEST(LocateScoreFormats, FileNamesEscapedInText) {
  const TempDir dir;
  const std::string file = dir / "a\x1b[2J\n.cases";
  WriteFile(file, "top: 0 0 10 5 5 0 => LEFT\n");
  const Outcome outcome = RunScore({file});
  EXPECT_EQ(3, outcome.status);
  EXPECT_NE(std::string::npos, outcome.out.find(
      "  top at " + dir.path + R"(/a\x1B[2J\n.cases:1: input 0 0 10 5 5 0, expected LEFT, the reference said TOP)"));
  EXPECT_EQ(std::string::npos, outcome.out.find('\x1b'));
}

// The first byte of `text` that a terminal would take as a control, other
// than a line feed, or that starts a bidirectional control or a line or
// paragraph separator, described; empty when there is none.
std::string RawControlByte(const std::string& text) {
  // NOLINTBEGIN(misc-misleading-bidirectional): the characters looked for
  static const std::vector<std::string> kReordering = {
      "\u061C", "\u200E", "\u200F", "\u2028", "\u2029", "\u202A", "\u202B",
      "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"};
  // NOLINTEND(misc-misleading-bidirectional)
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) < 0xA0;
    const bool reordering = std::ranges::any_of(
        kReordering, [&](const std::string& character) { return text.compare(i, character.size(), character) == 0; });
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || (byte >= 0x80 && byte < 0xA0) || c1 || reordering) {
      return "byte " + std::to_string(byte) + " at " + std::to_string(i) + " in: " +
             text.substr(i > 40 ? i - 40 : 0, 80);
    }
  }
  return "";
}

// What a hostile case line or file name holds: a title set, the screen
// cleared, a bell, a tab, DEL, CSI as a C1 control both raw and in UTF-8,
// the text after it turned right to left and a line separator.
// NOLINTNEXTLINE(misc-misleading-bidirectional): the control a hostile name holds
const std::string kHostile = "\x1b]0;PWNED\x07\x1b[2J\t\x7f\x9b\xc2\x9b\u202E\u2028";

// No control byte of a case line or of a file name reaches a terminal raw:
// not in an error message, nor in a report that goes there.
TEST(LocateScoreFormats, NoRawControlByteReachesTheTerminal) {
  const std::string wrong = "top: 0 0 10 5 5 0 => LEFT\n";
  const std::string escaped = R"(\x1B]0;PWNED\x07\x1B[2J\t\x7F\x9B\xC2\x9B\xE2\x80\xAE\xE2\x80\xA8)";
  // '\' escaped in descriptions
  const std::string inTap = R"(\\x1B]0;PWNED\\x07\\x1B[2J\\t\\x7F\\x9B\\xC2\\x9B\\xE2\\x80\\xAE\\xE2\\x80\\xA8)";
  const std::string odd = "odd: 0 0 10 5 5 0" + kHostile + " => LEFT\n";
  const struct {
    const char* name;
    std::vector<std::string> args;                            // "D/" starts a path in a fresh directory
    std::vector<std::pair<std::string, std::string>> files;  // written there first
    std::string input;
    int status;
    std::string shown;  // on either stream, if anything
  } cases[] = {
      {"an expected word, on standard error", {"-"}, {}, "0 0 10 5 5 0 => TOP" + kHostile + "\n", 1,
       "<stdin>:1: 'TOP" + escaped + "' is not a position word ("},
      {"an expected word, in GitHub annotations", {"--format", "github", "-"}, {},
       "0 0 10 5 5 0 => TOP" + kHostile + "\n", 1, "title=malformed case::'TOP" + escaped + "' is not"},
      {"words before a colon, on standard error", {"-"}, {}, "d\te: 0 0 10 5 5 0 => TOP\n", 1,
       R"(<stdin>:1: 'd\te' is not a name)"},
      {"a malformed file's name, on standard error", {"D/m" + kHostile}, {{"m" + kHostile, "0 0 TOP\n"}}, "", 1,
       "/m" + escaped + ":1: no '=>'"},
      {"a malformed file's name, in GitHub annotations", {"--format", "github", "D/m" + kHostile},
       {{"m" + kHostile, "0 0 TOP\n"}}, "", 1, "/m" + escaped + ",line=1,title=malformed case::no '=>'"},
      {"a file that cannot be read", {"--format", "github", "/nonexistent/" + kHostile}, {}, "", 1,
       "/nonexistent/" + escaped + ": cannot read: No such file or directory"},
      {"the file of a name given twice", {"D/a" + kHostile, "D/b"},
       {{"a" + kHostile, "x: 1 => ERROR\n"}, {"b", "x: 1 => ERROR\n"}}, "", 1,
       "'x' already names the case at " + std::string("D/a") + escaped + ":1"},
      {"a wrong case's file, in text", {"D/w" + kHostile}, {{"w" + kHostile, wrong}}, "", 3,
       "  top at D/w" + escaped + ":1: input"},
      {"a wrong case's file, in TAP", {"--format", "tap", "D/w" + kHostile}, {{"w" + kHostile, wrong}}, "", 3,
       "not ok 1 - top at D/w" + inTap + ":1 is wrong"},
      {"a wrong case's file, in GitHub annotations", {"--format", "github", "D/w" + kHostile},
       {{"w" + kHostile, wrong}}, "", 3, "/w" + escaped + ",line=1,title=wrong case top::"},
      {"a wrong case's input, in text", {"-v", "-"}, {}, odd, 3, "input 0 0 10 5 5 0" + escaped + ", expected LEFT"},
      {"a wrong case's input, in TAP", {"--format", "tap", "-"}, {}, odd, 3, "not ok 1 - odd at <stdin>:1 is wrong"},
      {"file names in the rows of --each", {"--each", "D/"},
       {{"s" + kHostile + ".cases", "0 0 TOP\n"}, {"t" + kHostile + ".cases", wrong}}, "", 5,
       "/s" + escaped + ".cases:1: no '=>'"},
      {"an unknown option", {"--x" + kHostile}, {}, "", 1, "unknown option '--x" + escaped + "'\n"},
      {"an unknown short option", {"-\x1b"}, {}, "", 1, R"(unknown option '-\x1B')"},
      {"an option's value", {"--shard", "1" + kHostile, "-"}, {}, "", 1, "not '1" + escaped + "'\n"},
      {"a report that cannot be written", {"-o", "/nonexistent/" + kHostile, "-"}, {}, wrong, 1,
       "cannot write /nonexistent/" + escaped + ": No such file"},
      {"two reports to one file", {"-o", "D/r" + kHostile, "--format", "json", "-o", "D/r" + kHostile, "-"}, {},
       wrong, 1, "two reports to one file 'D/r" + escaped + "'\n"},
      {"a program that cannot run", {"--program", "/nonexistent/" + kHostile, "-"}, {}, wrong, 1,
       "cannot run /nonexistent/" + escaped + ": No such file"},
      {"a part that cannot be read", {"merge", "/nonexistent/" + kHostile}, {}, "", 1,
       "cannot read /nonexistent/" + escaped + ": No such file"},
      {"a file that is not a part", {"merge", "D/p" + kHostile}, {{"p" + kHostile, "{}\n"}}, "", 1,
       "D/p" + escaped + " is not a part of a run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    for (const auto& [name, text] : c.files) WriteFile(dir / name, text);
    const auto place = [&](const std::string& text) {
      const std::size_t at = text.find("D/");
      return at == std::string::npos ? text : text.substr(0, at) + dir.path + text.substr(at + 1);
    };
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(place(arg));
    const Outcome outcome = RunScore(args, c.input);
    EXPECT_EQ(c.status, outcome.status) << outcome.err;
    EXPECT_EQ("", RawControlByte(outcome.out));
    EXPECT_EQ("", RawControlByte(outcome.err));
    EXPECT_NE(std::string::npos, (outcome.out + outcome.err).find(place(c.shown))) << outcome.out << outcome.err;
  }
  // The rows of --each name each file escaped, in the text table.
  const TempDir dir;
  WriteFile(dir / ("t" + kHostile + ".cases"), wrong);
  const Outcome each = RunScore({"--each", dir.path});
  EXPECT_EQ("", RawControlByte(each.out));
  EXPECT_TRUE(each.out.starts_with("file ")) << each.out;
  EXPECT_NE(std::string::npos, each.out.find("\n" + dir.path + "/t" + escaped + ".cases      1      0      1"))
      << each.out;
}

// The --each table lines its columns up by characters: a name of letters
// that take two bytes each is padded as wide as it is shown.
TEST(LocateScoreEach, ColumnsLineUpWithNamesBeyondAscii) {
  const TempDir dir;
  for (const char* name : {"\u00e9t\u00e9.cases", "spring.cases"}) {
    WriteFile(dir / name, "0 0 10 5 5 0 => TOP\n");
  }
  const Outcome each = RunScore({"--each", dir / "\u00e9t\u00e9.cases", dir / "spring.cases"});
  // Three characters shorter, three blanks more.
  EXPECT_NE(std::string::npos, each.out.find('\n' + dir / "\u00e9t\u00e9.cases" + "         1      1")) << each.out;
  EXPECT_NE(std::string::npos, each.out.find('\n' + dir / "spring.cases" + "      1      1")) << each.out;
}

// The summary line reaches the user however the reports go: on standard
// output when no report is there, on standard error when another report is.
TEST(LocateScoreFormats, SummaryLineIsNeverMissing) {
  const std::string summary = "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong";
  const struct {
    const char* name;
    std::vector<std::string> args;  // "A" stands for a file in a fresh directory
    std::string out;                // the first line of standard output
    std::string err;
  } cases[] = {
      {"the text report on standard output", {}, summary, ""},
      {"the text report in a file", {"-o", "A"}, summary, ""},
      {"every report in a file", {"-o", "A", "--format", "json", "-o", "/dev/null"}, summary, ""},
      {"JSON on standard output", {"--format", "json"}, "{", summary + "\n"},
      {"JSON on standard output by its name", {"--format", "json", "-o", "/dev/stdout"}, "{",
       summary + "\n"},
      {"the text report on standard output by its name", {"-o", "/dev/stdout"}, summary, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg == "A" ? dir / "a" : arg);
    args.push_back(kCareless);
    const Outcome outcome = RunScore(args);
    EXPECT_EQ(2, outcome.status);
    EXPECT_EQ(c.out, FirstLine(outcome.out));
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ(std::string::npos, outcome.out.find("\n" + summary + "\n")) << "the summary line twice";
  }
}

TEST(LocateScoreFormats, VerboseAddsTheAnalysesToText) {
  const Outcome plain = RunScore({kCareless});
  for (const char* asked : {"-v", "-vj4", "--verb"}) {
    SCOPED_TRACE(asked);
    const Outcome verbose = RunScore({asked, kCareless});
    EXPECT_EQ(plain.out, verbose.out.substr(0, plain.out.size()));
    const std::string head = "\nanalyses:\n  cases that expose nothing: none\n";
    EXPECT_EQ(head, verbose.out.substr(plain.out.size(), head.size()));
    EXPECT_NE(std::string::npos, verbose.out.find("  smallest set: 2 of 8 valid cases: line-3, line-6\n"));
  }
}

// The built program gives the examples every format, the TAP stream all ok.
TEST(LocateScoreFormats, ExamplesInEveryFormat) {
  const Outcome tap = RunScore({"--format", "tap", kAllThirteen});
  EXPECT_EQ(0, tap.status);
  EXPECT_EQ(std::vector<int>{}, FailingPoints(tap.out));
  const Outcome json = RunScore({"--format", "json", kAllThirteen});
  EXPECT_EQ(13, nlohmann::json::parse(json.out)["summary"]["exposed"]);
  const Outcome markdown = RunScore({"--format", "markdown", kAllThirteen});
  EXPECT_NE(std::string::npos, markdown.out.find("| top-left | "));
}

// A report over a case file, or two reports to one file, however spelled, is
// a usage error, and nothing is run or written.
TEST(LocateScoreReportFiles, OverInputsOrEachOther) {
  const struct {
    const char* name;
    std::vector<std::string> args;  // "D/" starts a path in a fresh directory holding mine.cases
    std::string err;                // "D/" as in args
    std::string redirection{};      // a shell's, for standard input or output
  } cases[] = {
      {"the report over its case file", {"-o", "D/mine.cases", "D/mine.cases"},
       "the report 'D/mine.cases' would write over the case file 'D/mine.cases'"},
      {"through a link", {"--format", "json", "-o", "D/link", "D/mine.cases"},
       "the report 'D/link' would write over the case file 'D/mine.cases'"},
      {"over the second case file, spelled otherwise",
       {"--format", "tap", "-o", "D/./mine.cases", kCareless, "D/mine.cases"},
       "the report 'D/./mine.cases' would write over the case file 'D/mine.cases'"},
      {"a new file spelled twice", {"-o", "D/r.txt", "--format", "json", "-o", "D/./r.txt", "D/mine.cases"},
       "two reports to one file: 'D/r.txt' and 'D/./r.txt'"},
      {"a new file by its folder's parent",
       {"-o", "D/r.txt", "--format", "json", "-o", "D/../DIR/r.txt", "D/mine.cases"},
       "two reports to one file: 'D/r.txt' and 'D/../DIR/r.txt'"},
      {"a file and standard output", {"--format", "json", "-o", "/dev/stdout", "--format", "tap", "D/mine.cases"},
       "two reports to one file: '/dev/stdout' and standard output"},
      {"the report over standard input", {"-o", "D/mine.cases", "-"},
       "the report 'D/mine.cases' would write over the case file '-'", "< D/mine.cases"},
      {"standard output added to the case file", {"D/mine.cases"},
       "the report standard output would write over the case file 'D/mine.cases'", ">> D/mine.cases"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string dirName = dir.path.substr(dir.path.rfind('/') + 1);
    const auto place = [&](std::string text) {
      for (std::size_t at = 0; (at = text.find("D/", at)) != std::string::npos;) {
        text.replace(at, 2, dir.path + "/");
        at += dir.path.size() + 1;
      }
      for (std::size_t at = 0; (at = text.find("DIR", at)) != std::string::npos;) text.replace(at, 3, dirName);
      return text;
    };
    const std::string written = ReadFile(kCareless);
    WriteFile(dir / "mine.cases", written);
    symlink("mine.cases", (dir / "link").c_str());
    std::vector<std::string> args = {"-c", R"(exec "$0" "$@" )" + place(c.redirection), LOCATE_SCORE_PATH};
    for (const std::string& arg : c.args) args.push_back(place(arg));
    const Outcome outcome = RunProcess("/bin/sh", args, "");
    EXPECT_EQ("locate-score: " + place(c.err) + "\n" + kTry, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ(written, ReadFile(dir / "mine.cases"));
    EXPECT_EQ((std::vector<std::string>{"link", "mine.cases"}), NamesIn(dir.path));
  }
}

// Any number of reports may go to /dev/null or /dev/zero, however spelled and
// also when it is standard output; a terminal, which shows them all, takes one.
TEST(LocateScoreReportFiles, DevicesThatKeepNothingTakeManyReports) {
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order rows read them
  const struct {
    const char* name;
    std::string command;  // run by sh, locate-score as "$SCORE" and the case file as "$CASES"
    bool terminal;        // standard output and error a terminal
    std::string err;      // the line of standard error, none when empty
    int status;
  } cases[] = {
      {"/dev/null twice", R"("$SCORE" -o /dev/null --format json -o /dev/null "$CASES")", false, "", 2},
      {"/dev/null spelled two ways",
       R"("$SCORE" --format json -o /dev/null --format tap -o /dev/./null "$CASES")", false, "", 2},
      {"/dev/zero and /dev/null, a report each",
       R"("$SCORE" -o /dev/zero --format json -o /dev/null --format tap -o /dev/zero "$CASES")", false, "", 2},
      {"/dev/stdout twice, standard output /dev/null",
       R"("$SCORE" -o /dev/stdout --format json -o /dev/stdout "$CASES" > /dev/null)", false, "", 2},
      {"/dev/stdout twice, standard output a file",
       R"("$SCORE" -o /dev/stdout --format json -o /dev/stdout "$CASES")", false,
       "two reports to one file '/dev/stdout'", 1},
      {"/dev/stdout twice on a terminal", R"("$SCORE" -o /dev/stdout --format json -o /dev/stdout "$CASES")",
       true, "two reports to one file '/dev/stdout'", 1},
      {"/dev/stdout and standard output on a terminal",
       R"("$SCORE" --format json -o /dev/stdout --format tap "$CASES")", true,
       "two reports to one file: '/dev/stdout' and standard output", 1},
      {"the terminal by its name and standard output",
       R"sh("$SCORE" -o "$(tty <&2)" --format json "$CASES")sh", true,
       "two reports to one file: '/dev/pts/", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProcess(
        "/bin/sh", {"-c", c.command}, "",
        {.sink = c.terminal ? Sink::Terminal : Sink::Captured,
         .environment = {std::string("SCORE=") + LOCATE_SCORE_PATH, "CASES=" + kCareless}});
    const std::string err = c.terminal ? outcome.out : outcome.err;
    if (c.err.empty()) {
      EXPECT_EQ("", err);
    } else {
      EXPECT_EQ(0U, err.find("locate-score: " + c.err)) << err;
    }
    EXPECT_EQ(c.status, outcome.status);
  }
}

// A name without a slash is looked up in PATH only, as a shell does; a file
// of that name in the working folder is named in the refusal.
TEST(LocateScore, ProgramOnlyInTheWorkingFolder) {
  const struct {
    const char* name;
    std::string command;  // run by sh in a folder holding nl.sh, a script, and sub/, a folder
    std::string err;
  } cases[] = {
      {"a script here", R"("$SCORE" --program nl.sh -)",
       "locate-score: cannot run nl.sh: not found in PATH (for the nl.sh in this folder, write ./nl.sh)\n"},
      {"a folder here", R"("$SCORE" --program sub -)", "locate-score: cannot run sub: not found in PATH\n"},
      {"nothing here", R"("$SCORE" --program absent.sh -)",
       "locate-score: cannot run absent.sh: not found in PATH\n"},
  };
  const TempDir dir;
  WriteFile(dir / "nl.sh", "#!/bin/sh\nexec \"$LOCATE_POINT\" \"$@\"\n");
  chmod((dir / "nl.sh").c_str(), 0755);
  mkdir((dir / "sub").c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProcess("/bin/sh", {"-c", R"(cd "$DIR" && PATH=/nonexistent && )" + c.command},
                                       kInside, {.environment = {std::string("SCORE=") + LOCATE_SCORE_PATH,
                                                                 "DIR=" + dir.path}});
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
  }
}

// A report that cannot be written says why, standard output included, and
// the run fails.
TEST(LocateScoreReportFiles, FailedWritesSayWhy) {
  const struct {
    const char* name;
    std::string command;  // run by sh, locate-score as "$SCORE" and the case file as "$CASES"
    std::string err;
  } cases[] = {
      {"the text report to a full standard output", R"("$SCORE" "$CASES" > /dev/full)",
       "locate-score: cannot write the report: No space left on device\n"},
      {"JSON to a full standard output, the summary line on standard error",
       R"("$SCORE" --format json "$CASES" > /dev/full)",
       "exposed 2 of 13 faulty implementations · 8 cases, 0 wrong\n"
       "locate-score: cannot write the report: No space left on device\n"},
      {"the summary line to a full standard output", R"("$SCORE" -o /dev/null "$CASES" > /dev/full)",
       "locate-score: cannot write the report: No space left on device\n"},
      {"a report to a full device", R"("$SCORE" -o /dev/full "$CASES")",
       "locate-score: cannot write /dev/full: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome =
        RunProcess("/bin/sh", {"-c", c.command}, "",
                   {.environment = {std::string("SCORE=") + LOCATE_SCORE_PATH, "CASES=" + kCareless}});
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ(1, outcome.status);
  }
}

// A report that cannot be written whole, here past the file size limit,
// leaves the earlier report as it was and no temporary file, and says why.
TEST(LocateScoreReportFiles, FailedWriteLeavesTheOldReport) {
  const TempDir dir;
  WriteFile(dir / "r.txt", "the old report\n");
  const Outcome outcome = RunProcess(
      "/bin/sh", {"-c", R"(ulimit -f 1; trap '' XFSZ; exec "$SCORE" -v -o "$REPORT" "$CASES")"}, "",
      {.environment = {std::string("SCORE=") + LOCATE_SCORE_PATH, "REPORT=" + (dir / "r.txt"),
                       "CASES=" + kAllThirteen}});
  EXPECT_EQ("locate-score: cannot write " + (dir / "r.txt") + ": File too large\n", outcome.err);
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ("the old report\n", ReadFile(dir / "r.txt"));
  EXPECT_EQ(std::vector<std::string>{"r.txt"}, NamesIn(dir.path));
}

// A report replaces a file whole and keeps its permissions and any link to it.
TEST(LocateScoreReportFiles, ReplacedReportKeepsModeAndLink) {
  const TempDir dir;
  WriteFile(dir / "r.txt", "the old report\n");
  chmod((dir / "r.txt").c_str(), 0640);
  symlink("r.txt", (dir / "link").c_str());
  const Outcome outcome = RunScore({"-o", dir / "link", kCareless});
  EXPECT_EQ(2, outcome.status) << outcome.err;
  EXPECT_EQ(FirstLine(outcome.out), FirstLine(ReadFile(dir / "r.txt")));
  struct stat status {};
  ASSERT_EQ(0, lstat((dir / "link").c_str(), &status));
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  ASSERT_EQ(0, stat((dir / "r.txt").c_str(), &status));
  EXPECT_EQ(0640U, status.st_mode & 07777U);
  EXPECT_EQ((std::vector<std::string>{"link", "r.txt"}), NamesIn(dir.path));
}

// A FIFO is opened once, so its reader gets the whole report.
TEST(LocateScoreReportFiles, FifoGetsTheReport) {
  const TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::atomic<bool> done = false;
  std::atomic<bool> drained = false;
  std::string got;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n = 0; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    drained = true;
    // Lets a writer that opens the FIFO again go on rather than wait for ever.
    while (!done) {
      close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
      usleep(10'000);
    }
  });
  const Outcome outcome = RunScore({"--format", "tap", "-o", fifo, kCareless});
  done = true;
  // A run that never opened the FIFO (one that did not start) leaves the
  // reader waiting in open: a writer that comes and goes lets it fail.
  while (!drained) {
    close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    usleep(10'000);
  }
  reader.join();
  EXPECT_EQ(2, outcome.status) << outcome.err;
  EXPECT_EQ("TAP version 13", FirstLine(got));
  EXPECT_EQ(RunScore({"--format", "tap", kCareless}).out, got);
}

}  // namespace

}  // namespace locate_score
