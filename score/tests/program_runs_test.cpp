// Tests of the runs of a --program: inputs told apart however their hashes
// meet, what the trial run leaves ended, SIGCHLD ignored by the caller, and
// the reports saying which runs were shared and when runs of one input
// disagree.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/run/shared_runs.h"
#include "score/scoring/program_runs.h"
#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// Two inputs that the table of distinct inputs files with the same tag at the
// same slot, searched among points of one rectangle; empty when none is found.
std::vector<TestCase> HashTwins() {
  const std::size_t slots = TableSlots(2);
  std::unordered_map<std::uint64_t, std::string> seen;
  for (int y = -2000; y <= 2000; ++y) {
    for (int x = -2000; x <= 2000; ++x) {
      std::string input = "0 0 2000 2000 " + std::to_string(x) + " " + std::to_string(y);
      const InputPlace place = PlaceOf(input, slots);
      const std::uint64_t key = (std::uint64_t{place.tag} << 32U) | place.slot;
      const auto [twin, added] = seen.try_emplace(key, input);
      if (added) continue;
      return {{"", "", 0, twin->second, ""}, {"", "", 0, input, ""}};
    }
  }
  return {};
}

// Inputs whose hashes agree in the tag and the slot are still two inputs:
// their bytes decide.
TEST(DistinctInputs, HashTwinsAreTwoInputs) {
  const std::vector<TestCase> twins = HashTwins();
  ASSERT_EQ(2U, twins.size()) << "no two inputs met in the table";
  SCOPED_TRACE(std::string(twins[0].Input()) + " and " + std::string(twins[1].Input()));
  const DistinctInputs distinct = FindDistinctInputs(twins);
  EXPECT_EQ((std::vector<std::uint32_t>{0, 1}), distinct.first);
  EXPECT_EQ((std::vector<std::uint32_t>{0, 1}), distinct.of);
}

// Whether process `pid` lives: neither gone nor a zombie.
bool Lives(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(") ");
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// A program in `dir` that leaves a process in a session of its own, its pid
// added to `pids`, then runs as locate-point.
std::string LeavingProgram(const TempDir& dir, const std::string& pids) {
  std::string script = dir / "leaves-sleep";
  // setsid forks when it leads a process group, so the process says its own
  // pid, and the program waits until it has.
  WriteFile(script, "#!/bin/sh\n"
                    "/usr/bin/setsid /bin/sh -c 'echo $$ >>" + pids + "; exec /bin/sleep 739' </dev/null >/dev/null 2>&1 &\n"
                    "until [ -s " + pids + " ]; do /bin/sleep 0.01; done\n"
                    "exec " LOCATE_POINT_PATH " \"$@\"\n");
  chmod(script.c_str(), 0700);
  return script;
}

struct TrialRunCase {
  const char* name;
  std::vector<std::string> args;  // before the case file
  std::string cases;
  int status;
};

void PrintTo(const TrialRunCase& c, std::ostream* os) { *os << c.name; }

class TrialRun : public testing::TestWithParam<TrialRunCase> {};

// The trial run of the program is the only run when no case or no report
// follows it; what it leaves is ended all the same.
TEST_P(TrialRun, LeavesNothingBehind) {
  const TrialRunCase& c = GetParam();
  const TempDir dir;
  const std::string pids = dir / "pids";
  const std::string file = dir / "trial.cases";
  WriteFile(file, c.cases);
  std::vector<std::string> args = {"--program", LeavingProgram(dir, pids)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back(file);
  const Outcome outcome = RunScore(args);
  EXPECT_EQ(c.status, outcome.status) << outcome.err;
  std::ifstream left(pids);
  int count = 0;
  for (pid_t pid = 0; left >> pid; ++count) {
    EXPECT_FALSE(Lives(pid)) << "left alive: " << pid;
    kill(pid, SIGKILL);
  }
  EXPECT_EQ(1, count) << "the trial run alone";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TrialRun,
    testing::Values(TrialRunCase{"NoCase", {}, "# no case\n", 2},
                    TrialRunCase{"NoReport", {"-o", "/nonexistent/report.txt"}, "inside: 0 0 10 5 3 2 => INSIDE\n", 1}),
    [](const auto& row) { return std::string(row.param.name); });

// SIGCHLD ignored by the caller is put back for the scorer, which waits for
// its runs, and for the runs, which the fake fails when they inherit it.
TEST(ProgramRuns, SigchldIgnoredOnEntry) {
  const Outcome outcome =
      RunProcess(LOCATE_SCORE_PATH, {"--program", FAKE_LOCATE_POINT_PATH, kAllThirteen}, "", {.ignored = {SIGCHLD}});
  EXPECT_EQ("exposed 13 of 13 faulty implementations · 15 cases, 0 wrong", FirstLine(outcome.out)) << outcome.err;
  EXPECT_EQ(0, outcome.status);
}

// Four cases of one input and one of another.
const std::string kRepeated = "a: 0 0 10 5 3 2 => INSIDE\n"
                              "b: 0 0 10 5 3 2 => INSIDE\n"
                              "c: 0 0 10 5 3 2 => INSIDE\n"
                              "d: 0 0 10 5 3 2 => INSIDE\n"
                              "e: 0 0 10 5 0 0 => TOP-LEFT\n";

struct SaidCase {
  const char* name;
  std::vector<std::string> args;  // before the reports; -j 1 takes the runs in order
  std::string fake;               // FAKE_LOCATE_POINT
  std::string said;               // after the summary line, "" for nothing; FILE stands for the case file
  nlohmann::json fields;          // of the JSON summary, beside those of every run
};

void PrintTo(const SaidCase& c, std::ostream* os) { *os << c.name; }

class ReportsSay : public testing::TestWithParam<SaidCase> {};

// The text, Markdown, HTML and JSON reports say which runs were shared, and
// that a program whose runs of one input disagree is not deterministic.
TEST_P(ReportsSay, SharedRunsAndDisagreements) {
  const SaidCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "repeated.cases";
  WriteFile(file, kRepeated);
  std::vector<std::string> args = {"--program", FAKE_LOCATE_POINT_PATH};
  args.insert(args.end(), c.args.begin(), c.args.end());
  for (const char* format : {"text", "markdown", "html", "json"}) {
    args.insert(args.end(), {"--format", format, "-o", dir / format});
  }
  args.push_back(file);
  const Outcome outcome = RunScore(args, "", {"FAKE_LOCATE_POINT=" + c.fake, "FAKE_PID_DIR=" + dir.path});
  EXPECT_NE(1, outcome.status) << outcome.err;
  std::string said = c.said;
  if (const std::size_t at = said.find("FILE"); at != std::string::npos) said.replace(at, 4, file);
  const std::string text = ReadFile(dir / "text");
  const std::string second = text.substr(text.find('\n') + 1);
  EXPECT_EQ(said, second.substr(0, said.empty() ? 0 : second.find('\n'))) << text;
  EXPECT_EQ(said.empty(), second.starts_with("\n")) << text;
  for (const char* format : {"markdown", "html"}) {
    EXPECT_EQ(!said.empty(), ReadFile(dir / format).find(said.empty() ? "runs" : said) != std::string::npos)
        << format;
  }
  nlohmann::json summary = nlohmann::json::parse(ReadFile(dir / "json"))["summary"];
  for (const char* everyRun : {"line", "cases", "valid", "wrong", "complete", "notMade", "faulty", "exposed",
                               "exposedImplementations", "survivingImplementations"}) {
    summary.erase(everyRun);
  }
  EXPECT_EQ(c.fields, summary);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReportsSay,
    testing::Values(
        SaidCase{"SharedRuns", {}, "",
                 "runs shared: 28 runs for 5 cases, 3 of which took the runs of an earlier case with the same "
                 "input (--no-share-runs runs each case)",
                 {{"runsMade", 28}, {"casesSharingRuns", 3}}},
        SaidCase{"SharedRunsOfAFlakyProgram", {}, "flaky=5",
                 "runs shared: 28 runs for 5 cases, 3 of which took the runs of an earlier case with the same "
                 "input (--no-share-runs runs each case)",
                 {{"runsMade", 28}, {"casesSharingRuns", 3}}},
        SaidCase{"EachCaseRun", {"--no-share-runs"}, "", "", nlohmann::json::object()},
        SaidCase{"EachCaseRunOfAFlakyProgram", {"--no-share-runs", "-j", "1"}, "flaky=5",
                 "the program is not deterministic: implementation 5 gave INSIDE, then nothing, killed by signal 6 "
                 "(Aborted), for the input of b at FILE:2",
                 {{"notDeterministic",
                   {{"case", 1}, {"implementation", 5}, {"earlier", "INSIDE"},
                    {"later", "nothing, killed by signal 6 (Aborted)"}}}}},
        SaidCase{"EachCaseRunOfAProgramThatTimesOut", {"--no-share-runs", "--timeout-ms", "1"}, "hang=5", "",
                 nlohmann::json::object()}),
    [](const auto& row) { return std::string(row.param.name); });

// A round of --watch: its runs against those the rounds before made.
struct RoundCase {
  const char* name = "";
  RunResult before;  // implementation 5's run of the input, in an earlier round
  RunResult now;
  bool disagree = false;
};

// A later round's run of an input is held against the earlier round's: a
// different answer or end tells, a run that shows nothing of the program
// does not.
TEST(ProgramRunsReview, AgainstEarlierRounds) {
  const RoundCase rounds[] = {
      {"the same answer", {"INSIDE", RunEnd::Exited, 0}, {"INSIDE", RunEnd::Exited, 0}, false},
      {"another answer", {"INSIDE", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::Exited, 0}, true},
      {"another exit status", {"INSIDE", RunEnd::Exited, 0}, {"INSIDE", RunEnd::Exited, 3}, true},
      {"a crash", {"INSIDE", RunEnd::Exited, 0}, {"", RunEnd::Signalled, SIGABRT}, true},
      {"the same crash", {"", RunEnd::Signalled, SIGABRT}, {"", RunEnd::Signalled, SIGABRT}, false},
      {"a time-out", {"INSIDE", RunEnd::Exited, 0}, {"", RunEnd::TimedOut, 0}, false},
      {"a run not made", {"", RunEnd::NotStarted, EAGAIN}, {"INSIDE", RunEnd::Exited, 0}, false},
      {"two output caps", {"AAAA", RunEnd::OutputCapped, 0, 1}, {"AAAA", RunEnd::OutputCapped, 0, 9}, false},
  };
  const std::vector<TestCase> cases = {{"", "", 0, "0 0 10 5 3 2", ""}, {"", "", 0, "0 0 10 5 0 0", ""}};
  for (const RoundCase& round : rounds) {
    SCOPED_TRACE(round.name);
    std::vector<CaseRuns> before(2);
    std::vector<CaseRuns> now(2);
    before[0].Set(5, round.before);
    now[0].Set(5, round.now);
    EarlierRuns earlier;
    RememberRuns(earlier, cases, before);
    const RunsReview review = ReviewProgramRuns(cases, now, true, earlier);
    EXPECT_EQ(0U, review.sharingCases);
    EXPECT_EQ(2 * ImplCount, review.runsMade);
    ASSERT_EQ(round.disagree, review.disagreement.has_value());
    if (!round.disagree) continue;
    EXPECT_EQ(0U, review.disagreement->testCase);
    EXPECT_EQ(5U, review.disagreement->impl);
    EXPECT_EQ(round.now.end, review.disagreement->later.end);
  }
}

}  // namespace

}  // namespace locate_score
