// The threads of a run: a pool made once and bounded by its jobs, and the
// jobs a run takes by default from the CPUs it may run on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "score/tests/score_run.h"
#include "score/util/thread_pool.h"

namespace locate_score {
namespace {

// The first `count` CPUs of this thread's affinity, or none when it has fewer.
std::vector<std::size_t> FirstCpus(std::size_t count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
  std::vector<std::size_t> cpus;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE && cpus.size() < count; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus.size() == count ? cpus : std::vector<std::size_t>{};
}

// Pins this thread to `cpus` while it lives, then gives it back its affinity.
class Pinned {
 public:
  explicit Pinned(const std::vector<std::size_t>& cpus) {
    CPU_ZERO(&before_);
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const std::size_t cpu : cpus) CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("sched_setaffinity failed");
  }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  Pinned(Pinned&&) = delete;
  Pinned& operator=(Pinned&&) = delete;
  ~Pinned() { sched_setaffinity(0, sizeof before_, &before_); }

 private:
  cpu_set_t before_{};
};

// What the threads of ForEach calls did: the threads seen, the most at their
// turns at once, each turn's count of calls.
struct Seen {
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::atomic<std::size_t> at{0};
  std::atomic<std::size_t> most{0};
  std::vector<std::atomic<int>> calls;

  explicit Seen(std::size_t turns) : calls(turns) {}
  void Turn(std::size_t turn) {
    const std::size_t now = at.fetch_add(1) + 1;
    for (std::size_t was = most.load(); was < now && !most.compare_exchange_weak(was, now);) {
    }
    {
      const std::scoped_lock held(lock);
      threads.insert(std::this_thread::get_id());
    }
    calls[turn].fetch_add(1);
    std::this_thread::yield();
    at.fetch_sub(1);
  }
};

struct PoolRow {
  const char* name;
  std::size_t threads;  // of the pool
  std::size_t turns;
  std::size_t most;  // threads the call asks for
  std::size_t bound;  // threads that may take its turns
};

void PrintTo(const PoolRow& row, std::ostream* out) { *out << row.name; }

class PoolBound : public testing::TestWithParam<PoolRow> {};

// Every turn is taken once, by no more threads than the pool and the call
// allow, and a second call finds the threads of the first: none is started
// twice.
TEST_P(PoolBound, EveryTurnOnceWithinTheBoundOnThreadsMadeOnce) {
  const PoolRow& row = GetParam();
  ThreadPool pool(row.threads);
  Seen first(row.turns);
  pool.ForEach(row.turns, row.most, [&](std::size_t k) { first.Turn(k); });
  Seen second(row.turns);
  pool.ForEach(row.turns, row.most, [&](std::size_t k) { second.Turn(k); });
  for (const Seen* seen : {&first, &second}) {
    for (std::size_t k = 0; k < row.turns; ++k) EXPECT_EQ(1, seen->calls[k].load()) << "turn " << k;
    EXPECT_LE(seen->threads.size(), row.bound);
    EXPECT_LE(seen->most.load(), row.bound);
    if (row.turns > 0) {
      EXPECT_TRUE(seen->threads.contains(std::this_thread::get_id())) << "the caller takes turns";
    }
  }
  std::set<std::thread::id> all = first.threads;
  all.insert(second.threads.begin(), second.threads.end());
  EXPECT_LE(all.size(), std::min(row.threads, row.most));
}

INSTANTIATE_TEST_SUITE_P(
    Pools, PoolBound,
    testing::Values(PoolRow{"OneThreadIsTheCallerAlone", 1, 1000, 64, 1},
                    PoolRow{"ThreeThreadsTakeManyTurns", 3, 1000, 64, 3},
                    PoolRow{"ACallAsksForFewerThanThePoolHas", 4, 1000, 2, 2},
                    PoolRow{"FewerTurnsThanThreads", 8, 2, 8, 2},
                    PoolRow{"NoTurnAtAll", 3, 0, 3, 0}),
    [](const testing::TestParamInfo<PoolRow>& row) { return std::string(row.param.name); });

// A turn may share out turns of its own, on a pool of any size, without the
// pool waiting on itself; what a turn throws reaches the caller, and the pool
// serves the next call.
TEST(ThreadPool, NestedCallsEndAndAThrowReachesTheCaller) {
  for (const std::size_t threads : {1U, 2U, 5U}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    std::atomic<int> inner{0};
    pool.ForEach(50, threads, [&](std::size_t) { pool.ForEach(40, threads, [&](std::size_t) { ++inner; }); });
    EXPECT_EQ(50 * 40, inner.load());
    EXPECT_THROW(pool.ForEach(500, threads,
                              [](std::size_t k) {
                                if (k == 7) throw std::runtime_error("turn 7");
                              }),
                 std::runtime_error);
    std::atomic<int> after{0};
    pool.ForEach(100, threads, [&](std::size_t) { ++after; });
    EXPECT_EQ(100, after.load());
  }
}

// The CPUs usable are those of the affinity, not those of the machine.
TEST(UsableCpus, AreThoseOfTheAffinity) {
  for (const std::size_t count : {1U, 2U}) {
    const std::vector<std::size_t> cpus = FirstCpus(count);
    if (cpus.empty()) continue;
    const Pinned pinned(cpus);
    EXPECT_EQ(count, UsableCpus());
  }
}

// A run of locate-score traced: the threads it started beside its first, its
// exit status, its standard output.
struct Traced {
  std::size_t threadsStarted = 0;
  int status = -1;
  std::string out;
};

// Runs locate-score with `args` under ptrace, pinned to `cpus` when any,
// counting the threads it starts.
Traced RunTraced(const std::vector<std::string>& args, const std::vector<std::size_t>& cpus, const TempDir& dir);

struct RunRow {
  const char* name;
  std::vector<std::string> args;  // before the case file
  std::size_t cpus;               // of the affinity it runs with, 0 for this test's
  std::size_t threadsStarted;     // beside the first, over the whole run
};

void PrintTo(const RunRow& row, std::ostream* out) { *out << row.name; }

class RunThreads : public testing::TestWithParam<RunRow> {};

// A run of many cases in-process starts its threads once, one fewer than its
// jobs (the first thread works too), and reports what an untraced run does.
TEST_P(RunThreads, StartsOneThreadFewerThanItsJobs) {
  const RunRow& row = GetParam();
  // The affinity is seen only on a machine with more CPUs than it.
  if (row.cpus > 0 && FirstCpus(row.cpus + 1).empty()) GTEST_SKIP() << "no more than " << row.cpus << " CPUs";
  const std::vector<std::size_t> cpus = FirstCpus(row.cpus);
  const TempDir dir;
  const std::string file = dir / "many.cases";
  WriteFile(file, RunProcess(BENCH_CASES_PATH, {"300000"}, "").out);
  std::vector<std::string> args = row.args;
  args.push_back(file);
  const Traced traced = RunTraced(args, cpus, dir);
  EXPECT_EQ(row.threadsStarted, traced.threadsStarted);
  const Outcome plain = RunScore(args);
  EXPECT_EQ(plain.status, traced.status);
  EXPECT_EQ(plain.out, traced.out);
}

INSTANTIATE_TEST_SUITE_P(
    InProcess, RunThreads,
    testing::Values(RunRow{"OneJobIsTheFirstThreadAlone", {"-j", "1"}, 0, 0},
                    RunRow{"ThreeJobsStartTwoThreads", {"-j", "3"}, 0, 2},
                    RunRow{"AffinityOfOneCpuIsOneJob", {}, 1, 0},
                    RunRow{"AffinityOfTwoCpusIsTwoJobs", {}, 2, 1}),
    [](const testing::TestParamInfo<RunRow>& row) { return std::string(row.param.name); });

// The child's half of RunTraced: pinned, traced, output to `out`, then
// locate-score with `argv`. Never returns.
[[noreturn]] void StartTraced(char* const* argv, const std::vector<std::size_t>& cpus, const char* out) {
  if (!cpus.empty()) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const std::size_t cpu : cpus) CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
  }
  const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0 || null < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) _exit(126);
  // The leak checker of a sanitizer build starts a thread of its own at exit.
  char noLeaks[] = "ASAN_OPTIONS=detect_leaks=0";
  char* const envp[] = {noLeaks, nullptr};
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0) _exit(126);
  execve(LOCATE_SCORE_PATH, argv, envp);
  _exit(127);
}

// A number as ptrace takes it, in the place of a pointer.
void* AsData(int value) { return std::bit_cast<void*>(static_cast<std::intptr_t>(value)); }

// Lets the traced thread `tid` go on after a stop of `wstatus`, the signal
// that stopped it delivered unless it is the tracer's own (a new thread's
// first stop, or the trap of an event or of the exec).
void GoOn(pid_t tid, int wstatus) {
  const int signal = WSTOPSIG(wstatus);
  const bool tracers = signal == SIGTRAP || signal == SIGSTOP;
  ptrace(PTRACE_CONT, tid, nullptr, AsData(tracers ? 0 : signal));
}

Traced RunTraced(const std::vector<std::string>& args, const std::vector<std::size_t>& cpus, const TempDir& dir) {
  const std::string out = dir / "traced.out";
  std::vector<std::string> words = {LOCATE_SCORE_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) StartTraced(argv.data(), cpus, out.c_str());
  Traced traced;
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) return traced;
  // Forks are told apart from threads, which alone are counted.
  const int options = PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_EXITKILL;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, AsData(options));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  for (pid_t tid = 0; (tid = waitpid(-1, &wstatus, __WALL)) > 0;) {
    if (tid == pid && WIFEXITED(wstatus)) traced.status = WEXITSTATUS(wstatus);
    if (!WIFSTOPPED(wstatus)) continue;
    if (wstatus >> 16 == PTRACE_EVENT_CLONE) ++traced.threadsStarted;
    GoOn(tid, wstatus);
  }
  traced.out = ReadFile(out);
  return traced;
}

}  // namespace
}  // namespace locate_score
