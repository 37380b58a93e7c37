// The worker pool: worker processes, forked at the start, each start and watch
// one run at a time and send its result back through a pipe, a batch of
// results at a time. Separate processes start their runs side by side;
// threads of one process would queue on its memory map at every start.
#include "score/worker_pool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "score/descriptor.h"
#include "score/stop_signals.h"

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

// Set in a worker when it is told to stop; its run is then killed.
volatile std::sig_atomic_t gStopping = 0;

int RunWorkers(std::span<const TestCase> cases, const ChildCommand& command, unsigned jobs,
               RunCounter& next, std::vector<CaseRuns>& runs, const Progress& progress);
std::vector<Worker> StartWorkers(std::size_t count, std::span<const TestCase> cases,
                                 const ChildCommand& command, RunCounter& next, int& error);
[[noreturn]] void Work(std::span<const TestCase> cases, const ChildCommand& command,
                       RunCounter& next, const Descriptor& results, pid_t collector);
bool ListenForStop(pid_t collector);
void AppendFrame(std::string& batch, std::size_t run, const RunResult& result);
std::size_t Receive(Worker& worker, std::vector<CaseRuns>& runs);
void StopWorkers(std::vector<Worker>& workers);
void MarkNotStarted(std::vector<CaseRuns>& runs, int error);

}  // namespace

std::vector<CaseRuns> RunProgram(std::span<const TestCase> cases, const ChildCommand& command,
                                 unsigned jobs, const Progress& progress) {
  // A run that never finishes, should the run be stopped, stays marked so.
  CaseRuns unfinished;
  unfinished.Fill({{}, RunEnd::NotStarted, ECANCELED});
  std::vector<CaseRuns> runs(cases.size(), unfinished);
  if (cases.empty()) return runs;

  void* shared = mmap(nullptr, sizeof(RunCounter), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    MarkNotStarted(runs, errno);
    return runs;
  }
  auto* next = new (shared) RunCounter(0);
  const int stop = RunWorkers(cases, command, jobs, *next, runs, progress);
  // Unmapping what mmap gave cannot fail.
  static_cast<void>(munmap(shared, sizeof(RunCounter)));
  // The runs are gone and the signals as they were: end as the signal says.
  if (stop != 0) static_cast<void>(raise(stop));
  return runs;
}

namespace {

// Starts the workers and files their results until all are in or a stop
// signal comes; the stop signal, or 0.
int RunWorkers(std::span<const TestCase> cases, const ChildCommand& command, unsigned jobs,
               RunCounter& next, std::vector<CaseRuns>& runs, const Progress& progress) {
  const StopSignals signals;
  if (signals.Error() != 0) {
    MarkNotStarted(runs, signals.Error());
    return 0;
  }
  const std::size_t total = cases.size() * ImplCount;
  int error = 0;
  std::vector<Worker> workers =
      StartWorkers(std::min<std::size_t>(std::max(1U, jobs), total), cases, command, next, error);
  if (workers.empty()) {
    MarkNotStarted(runs, error);
    return 0;
  }
  std::vector<pollfd> fds;
  std::size_t done = 0;
  int stop = 0;
  while (stop == 0) {
    fds.clear();
    for (const Worker& worker : workers) {
      if (worker.results.IsOpen()) fds.push_back({worker.results.Get(), POLLIN, 0});
    }
    if (fds.empty()) break;
    // Only a broken poll fails: the runs not yet in stay marked unfinished.
    if (poll(fds.data(), fds.size(), kCollectorWaitMs) < 0 && errno != EINTR) break;
    for (Worker& worker : workers) done += Receive(worker, runs);
    if (progress) progress(done, total);
    stop = signals.Pending();
  }
  StopWorkers(workers);
  return stop;
}

// Up to `count` workers; fewer, with `error` set to the errno of the call
// that failed, when one cannot be made.
std::vector<Worker> StartWorkers(std::size_t count, std::span<const TestCase> cases,
                                 const ChildCommand& command, RunCounter& next, int& error) {
  std::vector<Worker> workers;
  const pid_t collector = getpid();
  for (std::size_t i = 0; i < count; ++i) {
    Pipe pipe;
    error = OpenPipe(pipe);
    if (error == 0) error = SetNonBlocking(pipe.read);
    if (error != 0) break;
    const pid_t pid = fork();
    if (pid < 0) {
      error = errno;
      break;
    }
    if (pid == 0) {
      for (Worker& other : workers) other.results.Close();
      pipe.read.Close();
      Work(cases, command, next, pipe.write, collector);
    }
    workers.push_back({pid, std::move(pipe.read), {}});
  }
  return workers;
}

void OnStop(int /*signal*/) { gStopping = 1; }

// A worker: takes runs one after another until none is left, writing each
// result to `results`; told to stop, or orphaned, it kills its run and ends.
void Work(std::span<const TestCase> cases, const ChildCommand& command, RunCounter& next,
          const Descriptor& results, pid_t collector) {
  if (!ListenForStop(collector)) _exit(1);
  const std::size_t total = cases.size() * ImplCount;
  const Launcher launcher(command);
  std::string batch;
  Clock::time_point sent = Clock::now();
  while (gStopping == 0) {
    const std::size_t run = next.fetch_add(1);
    if (run >= total) break;
    AppendFrame(batch, run, RunChild(launcher, run % ImplCount, cases[run / ImplCount].input, gStopping));
    if (batch.size() >= kBatchBytes || Clock::now() - sent >= kBatchTime) {
      // A worker whose collector is gone has no one to work for.
      if (!WriteAll(results, batch)) _exit(1);
      batch.clear();
      sent = Clock::now();
    }
  }
  _exit(WriteAll(results, batch) ? 0 : 1);
}

// SIGTERM stops the worker, sent by the collector or, once the collector is
// gone, by the kernel; false when that cannot be arranged, or the collector
// went before it was.
bool ListenForStop(pid_t collector) {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  return sigaction(SIGTERM, &action, nullptr) == 0 && prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 &&
         getppid() == collector && sigprocmask(SIG_UNBLOCK, &terminate, nullptr) == 0;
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
    if (worker.results.IsOpen()) static_cast<void>(kill(worker.pid, SIGTERM));
    worker.results.Close();
  }
  for (const Worker& worker : workers) {
    while (waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void MarkNotStarted(std::vector<CaseRuns>& runs, int error) {
  for (CaseRuns& caseRuns : runs) caseRuns.Fill({{}, RunEnd::NotStarted, error});
}

}  // namespace

}  // namespace locate_score
