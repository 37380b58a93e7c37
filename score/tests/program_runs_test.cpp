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

#include "score/run/shared_runs.h"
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
      std::vector<TestCase> twins(2);
      twins[0].input = twin->second;
      twins[1].input = std::move(input);
      return twins;
    }
  }
  return {};
}

// Inputs whose hashes agree in the tag and the slot are still two inputs:
// their bytes decide.
TEST(DistinctInputs, HashTwinsAreTwoInputs) {
  const std::vector<TestCase> twins = HashTwins();
  ASSERT_EQ(2U, twins.size()) << "no two inputs met in the table";
  SCOPED_TRACE(twins[0].input + " and " + twins[1].input);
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
  const std::string script = dir / "leaves-sleep";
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

}  // namespace

}  // namespace locate_score
