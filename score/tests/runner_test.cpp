// Tests of the runners on small shell scripts standing in for locate-point:
// one child's start, its input fed and its output drained, its end read, and
// its kill; and the worker pool filing every result in its place.
#include "score/run/child.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "score/reports/wording.h"
#include "score/run/in_process_pool.h"
#include "score/run/program_check.h"
#include "score/run/retry.h"
#include "score/run/shared_runs.h"
#include "score/run/stop_signals.h"
#include "score/run/worker_pool.h"
#include "tests/support/temp_dir.h"

namespace locate_score {
namespace {

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order rows read them
struct ChildRow {
  const char* name = "";
  std::string script{};    // the body of a /bin/sh script run as `script N test-case`
  std::string input{};
  std::string output{};    // what the run is expected to have written
  RunEnd end = RunEnd::Exited;
  int code = 0;
  std::size_t impl = 0;
  int timeoutMs = 60'000;
  std::size_t cap = kOutputCap;
  bool executable = true;  // false: the script lacks its execute bit
  bool stop = false;       // a stop is asked for from the start
  const char* path = nullptr;  // run this instead of the script
};

// A folder of the test's own for its scripts.
class ScriptDir {
 public:
  // A new script running `body`; its path.
  std::string Add(const std::string& body, bool executable) {
    std::string name = dir_ / ("run-" + std::to_string(count_++));
    std::ofstream(name) << "#!/bin/sh\n" << body << '\n';
    chmod(name.c_str(), executable ? 0700 : 0600);
    return name;
  }

 private:
  TempDir dir_;
  int count_ = 0;
};

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(RunChild, StartFeedDrainAndKill) {
  const std::string megabyte(std::size_t{1} << 20, 'a');
  const ChildRow rows[] = {
      {.name = "echoes its input", .script = "exec cat", .input = "0 0 10 5 5 0", .output = "0 0 10 5 5 0"},
      {.name = "takes and gives back more than a pipe holds, fed and drained together",
       .script = "exec cat", .input = megabyte, .output = megabyte},
      {.name = "leaves its input unread", .script = "exit 0", .input = megabyte},
      {.name = "gets its number and the keyword", .script = R"(printf '%s %s' "$1" "$2")",
       .output = "7 test-case", .impl = 7},
      {.name = "writes to standard error, which is dropped", .script = "echo noise >&2; printf TOP",
       .output = "TOP"},
      {.name = "exits with status 3", .script = "printf TOP; exit 3", .output = "TOP", .code = 3},
      {.name = "crashes", .script = "kill -SEGV $$", .end = RunEnd::Signalled, .code = SIGSEGV},
      {.name = "leaves a process behind, yet its result comes as it ends",
       .script = "sleep 737 & printf TOP", .output = "TOP"},
      {.name = "leaves a process behind that writes after the end, which is not read",
       .script = "(sleep 1; printf MORE) & printf TOP", .output = "TOP"},
      {.name = "writes more than is kept, all of it counted", .script = "head -c 5000 /dev/zero",
       .output = std::string(5000, '\0')},
      {.name = "hangs, killed at the time limit", .script = "exec sleep 60", .end = RunEnd::TimedOut,
       .timeoutMs = 100},
      {.name = "floods, killed at the cap", .script = "exec yes", .output = Repeated("y\n", 2048),
       .end = RunEnd::OutputCapped, .cap = 4096},
      {.name = "is stopped", .script = "exec sleep 60", .end = RunEnd::TimedOut, .stop = true},
      {.name = "cannot be executed", .script = "exit 0", .end = RunEnd::NotStarted, .code = EACCES,
       .executable = false},
      {.name = "does not exist", .end = RunEnd::NotStarted, .code = ENOENT,
       .path = "/nonexistent/locate-point"},
  };
  const StopSignals signals;  // SIGPIPE ignored, as in the workers
  ASSERT_TRUE(signals.Ready());
  ScriptDir dir;
  for (const ChildRow& row : rows) {
    SCOPED_TRACE(row.name);
    const ChildCommand command{row.path != nullptr ? row.path : dir.Add(row.script, row.executable),
                               std::chrono::milliseconds(row.timeoutMs), row.cap};
    const volatile std::sig_atomic_t stop = row.stop ? 1 : 0;
    const RunResult result = RunChild(command, row.impl, row.input, stop);
    EXPECT_EQ(row.output.size(), result.OutputLength());
    EXPECT_TRUE(row.output.substr(0, kKeptOutput) == result.output) << "the output differs";
    EXPECT_EQ(WordingOf(row.end).jsonName, WordingOf(result.end).jsonName);
    EXPECT_EQ(row.code, result.code);
  }
}

// Each run answers with its case's input and its number, so a result filed in
// the wrong place shows; more runs than workers, and outputs of every length.
TEST(RunProgram, FilesEveryResultInItsPlace) {
  ScriptDir dir;
  const ChildCommand command{dir.Add(R"sh(printf '%s %s' "$(cat)" "$1"; exit "$1")sh", true)};
  std::vector<TestCase> cases;
  cases.reserve(5);
  for (int i = 0; i < 5; ++i) {
    cases.emplace_back("c", "f", static_cast<std::size_t>(i) + 1, std::string(std::size_t{1} << (4 * i), 'a'), "");
  }
  const std::vector<CaseRuns> runs = RunProgram(cases, command, 3);
  ASSERT_EQ(cases.size(), runs.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      SCOPED_TRACE("case " + std::to_string(i) + ", implementation " + std::to_string(impl));
      const RunResult run = runs[i][impl];
      const std::string answer = std::string(cases[i].Input()) + " " + std::to_string(impl);
      EXPECT_EQ(answer.size(), run.OutputLength());
      EXPECT_TRUE(answer.substr(0, kKeptOutput) == run.output) << run.output.size();
      EXPECT_EQ("exited", WordingOf(run.end).jsonName);
      EXPECT_EQ(static_cast<int>(impl), run.code);
    }
  }
}

// A start that fails for a passing want is tried again, a few times, with
// pauses between; one that can never work is not; a stop ends the tries.
TEST(Retried, TriesAgainWhatAPassingWantStopped) {
  const struct {
    const char* name;
    std::vector<int> failures;  // the errno of each failed start, in turn, before one that works
    bool stop;
    int tries;
    RunEnd end;
    int code;
  } rows[] = {
      {"started at once", {}, false, 1, RunEnd::Exited, 0},
      {"no process to be had twice", {EAGAIN, EAGAIN}, false, 3, RunEnd::Exited, 0},
      {"out of memory, then of descriptors", {ENOMEM, EMFILE}, false, 3, RunEnd::Exited, 0},
      {"lost with its worker", {ECANCELED}, false, 2, RunEnd::Exited, 0},
      {"a program being written", {ETXTBSY, ETXTBSY}, false, 3, RunEnd::Exited, 0},
      {"no process to be had at all", std::vector<int>(10, EAGAIN), false, kStartTries,
       RunEnd::NotStarted, EAGAIN},
      {"no such program", {ENOENT}, false, 1, RunEnd::NotStarted, ENOENT},
      {"not a program", {ENOEXEC}, false, 1, RunEnd::NotStarted, ENOEXEC},
      {"stopped", {EAGAIN}, true, 1, RunEnd::NotStarted, EAGAIN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int tries = 0;
    const volatile std::sig_atomic_t stop = row.stop ? 1 : 0;
    const RunResult run = Retried(
        [&]() -> RunResult {
          const auto failed = static_cast<std::size_t>(tries++);
          if (failed < row.failures.size()) return {{}, RunEnd::NotStarted, row.failures[failed]};
          return {"TOP", RunEnd::Exited, 0};
        },
        stop);
    EXPECT_EQ(row.tries, tries);
    EXPECT_EQ(WordingOf(row.end).jsonName, WordingOf(run.end).jsonName);
    EXPECT_EQ(row.code, run.code);
  }
}

// A name without a slash is looked for in each folder of PATH in turn, as a
// shell would; a name with one is taken as it is.
TEST(FindProgram, LooksNamesUpInPath) {
  ScriptDir dir;
  const std::string program = dir.Add("exit 0", true);
  const std::string locked = dir.Add("exit 0", false);
  const std::string folder = program.substr(0, program.rfind('/'));
  const std::string name = program.substr(folder.size() + 1);
  const std::string lockedName = locked.substr(folder.size() + 1);
  const struct {
    const char* name;
    std::string program;
    std::optional<std::string> searchPath;
    std::string path;
    std::string error;
  } rows[] = {
      {"a path is taken as it is", "./x/" + name, "/nonexistent", "./x/" + name, ""},
      {"found in a later folder", name, "/nonexistent:/bin:" + folder, program, ""},
      {"a folder of that name is passed over", "tmp", "/:/nonexistent", "", "not found in PATH"},
      {"in no folder", name, "/nonexistent:/bin", "", "not found in PATH"},
      {"only a file that may not be run", lockedName, folder, "",
       locked + ": Permission denied"},
      {"the first executable one wins", "sh", "/nonexistent:/bin:/usr/bin", "/bin/sh", ""},
      {"no PATH: /bin and /usr/bin", "sh", std::nullopt, "/bin/sh", ""},
      {"an empty name", "", "/bin", "", "No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Expected<std::string> found =
        FindProgram(row.program, row.searchPath ? row.searchPath->c_str() : nullptr);
    EXPECT_EQ(row.path, found ? *found : "");
    EXPECT_EQ(row.error, found ? "" : found.error());
  }
}

// What a run leaves behind is killed once the run has ended.
TEST(RunChild, KillsWhatTheProgramLeavesBehind) {
  ScriptDir dir;
  const std::string pidFile = dir.Add("", false) + ".pid";
  const ChildCommand command{dir.Add("sleep 737 & echo $! >" + pidFile + "; printf TOP", true)};
  const volatile std::sig_atomic_t stop = 0;
  EXPECT_EQ("TOP", RunChild(command, 0, "", stop).output);
  pid_t stray = 0;
  std::ifstream(pidFile) >> stray;
  ASSERT_GT(stray, 0);
  // Killed, it may linger a moment as a zombie until its new parent reaps it.
  std::string state = "gone";
  for (int wait = 0; wait < 100; ++wait) {
    std::ifstream stat("/proc/" + std::to_string(stray) + "/stat");
    std::string pid;
    std::string name;
    state = "gone";
    if (stat >> pid >> name >> state && state != "Z") {
      usleep(10'000);
      continue;
    }
    break;
  }
  EXPECT_TRUE(state == "gone" || state == "Z") << "the process left behind is " << state;
  std::remove(pidFile.c_str());
}

// In-process, each input is read once and located by every implementation:
// the answers are those locate-point writes, over every input of the fuzz
// corpus.
TEST(RunInProcess, AnswersAsLocatePointOverTheFuzzCorpus) {
  std::vector<TestCase> cases;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR)) {
    cases.emplace_back(entry.path().filename().string(), "corpus", 1, ReadFile(entry.path()), "");
  }
  ASSERT_FALSE(cases.empty());
  const std::vector<CaseRuns> runs = RunInProcess(cases, {}, 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::int32_t impl = 0; impl < ImplCount; ++impl) {
      std::istringstream in{std::string(cases[i].Input())};
      std::ostringstream out;
      locate_point::LocatePoint(impl, in, out);
      const RunResult run = runs[i][ImplIndex(impl)];
      EXPECT_EQ(out.str(), run.output) << cases[i].Name() << ", implementation " << impl;
      EXPECT_EQ("exited", WordingOf(run.end).jsonName);
    }
  }
}

// Each distinct input is run once, in the order it first appears, and every
// case gets the runs made for its input: inputs equal byte for byte share,
// inputs that differ in a byte, a length or a NUL do not.
TEST(RunEachInputOnce, RunsEachDistinctInputOnceAndGivesItsRunsToEveryCase) {
  using namespace std::string_literals;
  std::vector<std::string> many;
  many.reserve(3000);
  for (int i = 0; i < 3000; ++i) many.push_back(std::to_string(i % 7) + " 0 10 5 3 2");
  const struct {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::string> run;  // the inputs the runner is given
  } rows[] = {
      {"all distinct", {"a", "b", "c"}, {"a", "b", "c"}},
      {"repeated", {"a", "b", "a", "a", "c", "b"}, {"a", "b", "c"}},
      {"empty, NUL and prefixes", {"", "x\0y"s, "", "x", "xy", "x\0y"s}, {"", "x\0y"s, "x", "xy"}},
      {"no case", {}, {}},
      {"thousands of seven", many, {many.begin(), many.begin() + 7}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<TestCase> cases;
    for (std::size_t i = 0; i < row.inputs.size(); ++i) {
      cases.emplace_back("c" + std::to_string(i), "f", i + 1, row.inputs[i], "");
    }
    std::vector<std::vector<std::string>> calls;
    // Implementation 0 writes the input back, 1 its place among those run.
    const std::vector<CaseRuns> runs = RunEachInputOnce(cases, [&](RunInputs some) {
      calls.emplace_back();
      std::vector<CaseRuns> made(some.size());
      for (std::size_t i = 0; i < some.size(); ++i) {
        calls.back().emplace_back(some[i]);
        made[i].Set(0, {std::string(some[i]), RunEnd::Exited, 0});
        made[i].Set(1, {std::to_string(i), RunEnd::Signalled, SIGSEGV});
      }
      return made;
    });
    ASSERT_EQ(1U, calls.size());
    EXPECT_EQ(row.run, calls[0]);
    ASSERT_EQ(cases.size(), runs.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(cases[i].Input(), runs[i][0].output) << i;
      const auto place = std::find(row.run.begin(), row.run.end(), cases[i].Input()) - row.run.begin();
      EXPECT_EQ(std::to_string(place), runs[i][1].output) << i;
      EXPECT_EQ(RunEnd::Signalled, runs[i][1].end) << i;
    }
  }
}

// What a task throws on a thread of the pool, running out of memory among
// it, reaches the caller once the threads are joined instead of ending the
// process; without a throw every turn is done once.
TEST(RunOnThreads, CarriesAThrowToTheCallerAndDoesEveryTurnOnce) {
  constexpr std::size_t kCount = 10'000;
  for (const unsigned jobs : {1U, 4U}) {
    SCOPED_TRACE(jobs);
    EXPECT_THROW(RunOnThreads(kCount, jobs,
                              [](std::size_t first, std::size_t last) {
                                if (first <= 5000 && 5000 < last) throw std::bad_alloc();
                              }),
                 std::bad_alloc);
    std::vector<std::atomic<int>> done(kCount);
    RunOnThreads(kCount, jobs, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) ++done[i];
    });
    EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const std::atomic<int>& n) { return n == 1; }));
  }
}

}  // namespace
}  // namespace locate_score
