// The worker pool: worker processes, forked at the start, each start and watch
// one run at a time and send its result back through a pipe, a batch of
// results at a time. Separate processes start their runs side by side;
// threads of one process would queue on its memory map at every start. Runs
// not made for a passing want, or lost with a worker, are made again in
// further rounds with fewer workers.
#include "score/run/worker_pool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "score/run/leftovers.h"
#include "score/run/retry.h"
#include "score/run/stop_signals.h"
#include "score/util/descriptor.h"
#include "score/util/expected.h"
#include "score/util/wait.h"

namespace locate_score {

namespace {

using Clock = std::chrono::steady_clock;
using RunCounter = std::atomic<std::size_t>;

// The next run to take lives in memory shared across fork: only a lock-free
// atomic works there, a lock would stay in the process that took it.
static_assert(RunCounter::is_always_lock_free);

// A worker process and our end of the pipe its results come through.
struct Worker {
  pid_t pid = -1;
  Descriptor results;  // closed once the worker has closed its end
  std::string received;
};

// A worker sends its results once it holds this many bytes or this long, so
// that the collector wakes a few hundred times a second rather than once a
// run: 64 KiB fills a pipe, 5 ms is far below what a person notices.
constexpr std::size_t kBatchBytes = std::size_t{1} << 16;
constexpr auto kBatchTime = std::chrono::milliseconds(5);

// How long the collector waits for results before it looks for a stop
// signal: a stop is then taken within 20 ms.
constexpr int kCollectorWaitMs = 20;

// How a result travels from a worker: this header, then `size` output bytes.
struct ResultHeader {
  std::uint64_t run = 0;
  std::int32_t end = 0;
  std::int32_t code = 0;
  std::uint64_t size = 0;
  std::uint64_t dropped = 0;
};

// Rounds after the first, for the runs still worth retrying, each with half
// the workers of the one before and after a pause twice as long: fewer
// workers leave room for runs where processes are limited.
constexpr int kRetryRounds = 5;
constexpr std::chrono::milliseconds kFirstRoundPause{10};

// Set in a worker when it is told to stop; its run is then killed.
volatile std::sig_atomic_t gStopping = 0;

// The runs one round makes, each numbered case * ImplCount + impl: all of
// them, or those picked.
struct RoundRuns {
  std::size_t count = 0;
  std::span<const std::size_t> picked;  // empty: runs 0 to count - 1
  [[nodiscard]] std::size_t operator[](std::size_t i) const { return picked.empty() ? i : picked[i]; }
};

// What a round of workers came to: a stop signal taken (or 0), and how many
// workers it had.
struct RoundEnd {
  int stop = 0;
  std::size_t workers = 0;
};

int RunRounds(RunInputs cases, const ChildCommand& command, unsigned jobs,
              RunCounter& next, std::vector<CaseRuns>& runs, const Progress& progress);
RoundEnd RunWorkers(RunInputs cases, const ChildCommand& command,
                    std::size_t jobs, RoundRuns round, RunCounter& next,
                    std::vector<CaseRuns>& runs, const StopSignals& signals,
                    const std::function<void(std::size_t)>& progress);
Expected<std::vector<Worker>, int> StartWorkers(std::size_t count, RunInputs cases,
                                                const ChildCommand& command, RoundRuns round,
                                                RunCounter& next);
Expected<Worker, int> StartWorker(std::span<Worker> others, RunInputs cases,
                                  const ChildCommand& command, RoundRuns round, RunCounter& next,
                                  pid_t collector);
[[noreturn]] void Work(RunInputs cases, const ChildCommand& command,
                       RoundRuns round, RunCounter& next, const Descriptor& results,
                       pid_t collector);
[[noreturn]] void WorkUntilDone(RunInputs cases, const ChildCommand& command,
                                RoundRuns round, RunCounter& next, const Descriptor& results,
                                pid_t collector);
bool ListenForStop(pid_t collector);
void AppendFrame(std::string& batch, std::size_t run, const RunResult& result);
std::size_t Receive(Worker& worker, std::vector<CaseRuns>& runs);
void StopWorkers(std::vector<Worker>& workers);
std::vector<std::size_t> RunsWorthRetrying(const std::vector<CaseRuns>& runs);
void MarkNotStarted(std::vector<CaseRuns>& runs, RoundRuns round, int error);

}  // namespace

std::vector<CaseRuns> RunProgram(RunInputs cases, const ChildCommand& command,
                                 unsigned jobs, const Progress& progress) {
  // A run never filed, its worker lost or the run stopped, stays marked so.
  CaseRuns unfinished;
  unfinished.Fill({{}, RunEnd::NotStarted, ECANCELED});
  std::vector<CaseRuns> runs(cases.size(), unfinished);
  if (cases.empty()) return runs;

  void* shared = mmap(nullptr, sizeof(RunCounter), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    MarkNotStarted(runs, {runs.size() * ImplCount, {}}, errno);
    return runs;
  }
  auto* next = new (shared) RunCounter(0);
  const int stop = RunRounds(cases, command, jobs, *next, runs, progress);
  // Unmapping what mmap gave cannot fail.
  static_cast<void>(munmap(shared, sizeof(RunCounter)));
  // The runs are gone and the signals as they were: end as the signal says.
  if (stop != 0) static_cast<void>(raise(stop));
  // Every run that could be made is in, though some may not have been.
  if (progress) progress(cases.size() * ImplCount, cases.size() * ImplCount);
  return runs;
}

namespace {

// Makes every run, then those worth retrying in rounds of fewer workers,
// until none is left, the rounds are over or a stop signal comes; the stop
// signal, or 0.
int RunRounds(RunInputs cases, const ChildCommand& command, unsigned jobs,
              RunCounter& next, std::vector<CaseRuns>& runs, const Progress& progress) {
  // The runs of a lost worker, and what they leave, come here to be ended.
  const Adopter adopter;
  const StopSignals signals;
  const std::size_t total = cases.size() * ImplCount;
  if (!signals.Ready()) {
    MarkNotStarted(runs, {total, {}}, signals.Ready().error());
    return 0;
  }
  // What the caller ignored stays ignored in the programs.
  ChildCommand started = command;
  started.restored = signals.RestoredInPrograms();
  started.ignored = signals.IgnoredInPrograms();
  std::vector<std::size_t> again;
  RoundRuns round{total, {}};
  std::size_t workers = std::max(1U, jobs);
  std::chrono::milliseconds pause = kFirstRoundPause;
  for (int retry = 0;; ++retry) {
    const std::size_t doneBefore = total - round.count;
    const RoundEnd end = RunWorkers(cases, started, workers, round, next, runs, signals,
                                    [&](std::size_t done) {
                                      if (progress) progress(doneBefore + done, total);
                                    });
    if (end.stop != 0) return end.stop;
    again = RunsWorthRetrying(runs);
    if (again.empty() || retry == kRetryRounds) return 0;
    Pause(pause);
    if (const int stop = signals.Pending(); stop != 0) return stop;
    pause *= 2;
    workers = std::max<std::size_t>(1, std::min(end.workers, again.size()) / 2);
    round = {again.size(), again};
    next.store(0);
  }
}

// Starts the workers of a round and files their results until all are in
// or a stop signal comes; `progress` hears how many the round has filed.
RoundEnd RunWorkers(RunInputs cases, const ChildCommand& command,
                    std::size_t jobs, RoundRuns round, RunCounter& next,
                    std::vector<CaseRuns>& runs, const StopSignals& signals,
                    const std::function<void(std::size_t)>& progress) {
  Expected<std::vector<Worker>, int> started =
      StartWorkers(std::min(jobs, round.count), cases, command, round, next);
  if (!started) {
    MarkNotStarted(runs, round, started.error());
    return {0, 0};
  }
  std::vector<Worker>& workers = *started;
  std::vector<pollfd> fds;
  std::size_t done = 0;
  int stop = 0;
  try {
    while (stop == 0) {
      fds.clear();
      for (const Worker& worker : workers) {
        if (worker.results.IsOpen()) fds.push_back({worker.results.Get(), POLLIN, 0});
      }
      if (fds.empty()) break;
      // Only a broken poll fails: the runs not yet in stay marked unfinished.
      if (poll(fds.data(), fds.size(), kCollectorWaitMs) < 0 && errno != EINTR) break;
      for (Worker& worker : workers) done += Receive(worker, runs);
      progress(done);
      stop = signals.Pending();
    }
  } catch (...) {
    // Out of memory filing results, say: the workers go before it is told.
    StopWorkers(workers);
    EndLeftovers();
    throw;
  }
  StopWorkers(workers);
  EndLeftovers();
  return {stop, workers.size()};
}

// Up to `count` workers, fewer when one cannot be made; none, when not even
// the first can, is the errno of the call that failed.
Expected<std::vector<Worker>, int> StartWorkers(std::size_t count, RunInputs cases,
                                                const ChildCommand& command, RoundRuns round,
                                                RunCounter& next) {
  std::vector<Worker> workers;
  const pid_t collector = getpid();
  for (std::size_t i = 0; i < count; ++i) {
    Expected<Worker, int> worker = StartWorker(workers, cases, command, round, next, collector);
    if (!worker && workers.empty()) return Error(worker.error());
    if (!worker) break;
    workers.push_back(std::move(*worker));
  }
  return workers;
}

// Forks one worker, which first closes its copies of the `others`' pipes.
Expected<Worker, int> StartWorker(std::span<Worker> others, RunInputs cases,
                                  const ChildCommand& command, RoundRuns round, RunCounter& next,
                                  pid_t collector) {
  Pipe pipe;
  TRY_ASSIGN(pipe, OpenPipe());
  TRY(SetNonBlocking(pipe.read));
  const pid_t pid = fork();
  if (pid < 0) return Error(errno);
  if (pid == 0) {
    for (Worker& other : others) other.results.Close();
    pipe.read.Close();
    Work(cases, command, round, next, pipe.write, collector);
  }
  return Worker{pid, std::move(pipe.read), {}};
}

void OnStop(int /*signal*/) { gStopping = 1; }

// A worker: takes the round's runs one after another until none is left,
// writing each result to `results`; told to stop, or orphaned, it kills its
// run and ends. It adopts what a run leaves outside its process group, and
// ends that once the run is over: between runs it has no other children.
void Work(RunInputs cases, const ChildCommand& command, RoundRuns round,
          RunCounter& next, const Descriptor& results, pid_t collector) {
  // Nothing a worker throws may unwind into the collector's code it was
  // forked from: a worker out of memory ends, and its runs are made again.
  try {
    WorkUntilDone(cases, command, round, next, results, collector);
  } catch (...) {
    _exit(1);
  }
}

void WorkUntilDone(RunInputs cases, const ChildCommand& command, RoundRuns round,
                   RunCounter& next, const Descriptor& results, pid_t collector) {
  if (!ListenForStop(collector)) _exit(1);
  // Where orphans cannot be adopted they are left, as before there were any.
  static_cast<void>(prctl(PR_SET_CHILD_SUBREAPER, 1));
  const Launcher launcher(command);
  std::string batch;
  Clock::time_point sent = Clock::now();
  // Once a run could not be made for all its tries, the next are tried once
  // each until one is made: a want that lasts costs no pauses run after run.
  bool wanting = false;
  while (gStopping == 0) {
    const std::size_t taken = next.fetch_add(1);
    if (taken >= round.count) break;
    const std::size_t run = round[taken];
    const std::size_t impl = run % ImplCount;
    const std::string_view input = cases[run / ImplCount];
    const RunResult result = wanting ? RunChild(launcher, impl, input, gStopping)
                                     : RunChildRetried(launcher, impl, input, gStopping);
    EndLeftovers();
    wanting = WorthRetrying(result);
    AppendFrame(batch, run, result);
    if (batch.size() >= kBatchBytes || Clock::now() - sent >= kBatchTime) {
      // A worker whose collector is gone has no one to work for.
      if (!WriteAll(results, batch)) _exit(1);
      batch.clear();
      sent = Clock::now();
    }
  }
  _exit(WriteAll(results, batch) ? 0 : 1);
}

// kWorkerStop stops the worker, sent by the collector or, once the collector
// is gone, by the kernel; false when that cannot be arranged, or the
// collector went before it was. The stop signals stay blocked, or ignored,
// as the collector has them: sent to the process group they are the
// collector's to take.
bool ListenForStop(pid_t collector) {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, kWorkerStop);
  return sigaction(kWorkerStop, &action, nullptr) == 0 && prctl(PR_SET_PDEATHSIG, kWorkerStop) == 0 &&
         getppid() == collector && sigprocmask(SIG_UNBLOCK, &stop, nullptr) == 0;
}

void AppendFrame(std::string& batch, std::size_t run, const RunResult& result) {
  const ResultHeader header{run, static_cast<std::int32_t>(result.end), result.code,
                            result.output.size(), result.droppedBytes};
  char bytes[sizeof header];
  std::memcpy(bytes, &header, sizeof header);
  batch.append(bytes, sizeof header);
  batch += result.output;
}

// Reads what the worker has sent and files each whole result; the number filed.
std::size_t Receive(Worker& worker, std::vector<CaseRuns>& runs) {
  std::size_t none = 0;
  static_cast<void>(ReadAvailable(worker.results, worker.received, none, std::string::npos,
                                  std::string::npos));  // all of it, no cap
  std::size_t filed = 0;
  std::string& received = worker.received;
  std::size_t at = 0;
  ResultHeader header;
  while (received.size() - at >= sizeof header) {
    std::memcpy(&header, received.data() + at, sizeof header);
    if (received.size() - at - sizeof header < header.size) break;
    runs[header.run / ImplCount].Set(header.run % ImplCount,
                                     {received.substr(at + sizeof header, header.size),
                                      static_cast<RunEnd>(header.end), header.code, header.dropped});
    at += sizeof header + header.size;
    ++filed;
  }
  received.erase(0, at);
  return filed;
}

// Tells each worker still at work to stop, and waits for every one.
void StopWorkers(std::vector<Worker>& workers) {
  for (Worker& worker : workers) {
    // ESRCH, a worker already ended, is all that can fail for our own child.
    if (worker.results.IsOpen()) static_cast<void>(kill(worker.pid, kWorkerStop));
    worker.results.Close();
  }
  for (const Worker& worker : workers) static_cast<void>(WaitForChild(worker.pid));
}

std::vector<std::size_t> RunsWorthRetrying(const std::vector<CaseRuns>& runs) {
  std::vector<std::size_t> again;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::uint16_t notMade = runs[i].EndedMask(RunEnd::NotStarted);
    for (std::size_t impl = 0; impl < ImplCount && notMade != 0; ++impl) {
      if ((notMade & (1U << impl)) != 0 && WorthRetrying(runs[i][impl])) {
        again.push_back(i * ImplCount + impl);
      }
    }
  }
  return again;
}

void MarkNotStarted(std::vector<CaseRuns>& runs, RoundRuns round, int error) {
  for (std::size_t i = 0; i < round.count; ++i) {
    runs[round[i] / ImplCount].Set(round[i] % ImplCount, {{}, RunEnd::NotStarted, error});
  }
}

}  // namespace

}  // namespace locate_score
