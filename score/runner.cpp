// Running the cases: LocatePoint in-process, or a program as many processes at
// a time. Worker processes, forked at the start, each start and watch one run
// at a time and send its result back through a pipe. Separate processes start
// their runs side by side; threads of one process would queue on its memory
// map at every start.
#include "score/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

using Clock = std::chrono::steady_clock;

// One process of a run, from its start until it is reaped.
struct Child {
  pid_t pid = -1;
  int pidFd = -1;  // readable once the process has ended; -1 where the kernel has none
  int in = -1;     // our end of its standard input; -1 once closed
  int out = -1;    // our end of its standard output; -1 once closed
  std::size_t written = 0;
  Clock::time_point deadline;
  bool reaped = false;
  RunResult result;
};

// Signals that end the run early: the runs are killed first, since they sit
// in process groups of their own that a terminal's signals miss.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set in a worker when it is told to stop; its run is then killed.
volatile std::sig_atomic_t gStopping = 0;

// While it lives, the stop signals are blocked, to be taken with Pending, and
// SIGPIPE is ignored so that a run leaving its input unread cannot end this
// process. Workers forked meanwhile inherit both.
struct SignalWatch {
  sigset_t stops{};
  sigset_t oldMask{};
  struct sigaction oldPipe {};

  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  SignalWatch(SignalWatch&&) = delete;
  SignalWatch& operator=(SignalWatch&&) = delete;

  // The stop signal waiting to be taken, or 0.
  [[nodiscard]] int Pending() const;
};

// A worker process and our end of the pipe its results come through.
struct Worker {
  pid_t pid = -1;
  int results = -1;  // -1 once the worker has closed it
  std::string received;
};

// A worker sends its results once it holds this many bytes or this long.
constexpr std::size_t kBatchBytes = std::size_t{1} << 16;
constexpr auto kBatchTime = std::chrono::milliseconds(5);

// How a result travels from a worker: this header, then `size` output bytes.
struct ResultHeader {
  std::uint64_t run = 0;
  std::int32_t end = 0;
  std::int32_t code = 0;
  std::uint64_t size = 0;
};

// Cases a thread takes at a time when running in-process.
constexpr std::size_t kCasesATurn = 256;

void LocateEach(std::span<const TestCase> cases, std::span<CaseRuns> runs);
std::vector<Worker> StartWorkers(std::size_t count, std::span<const TestCase> cases,
                                 const ProgramOptions& options, std::atomic<std::size_t>& next);
[[noreturn]] void Work(std::span<const TestCase> cases, const ProgramOptions& options,
                       std::atomic<std::size_t>& next, int results);
void WriteAll(int fd, const std::string& bytes);
std::size_t Collect(Worker& worker, std::vector<CaseRuns>& runs);
void SetNonBlocking(int fd);
void StopWorkers(std::vector<Worker>& workers);
RunResult RunOne(const ProgramOptions& options, const std::string& input, std::size_t impl);
Child Start(const ProgramOptions& options, std::size_t impl);
void Feed(Child& child, const std::string& input);
void Drain(Child& child, std::size_t cap);
bool ReadAvailable(int& fd, std::string& into, std::size_t cap);
void Reap(Child& child);
void Kill(Child& child, RunEnd end);
void CloseFd(int& fd);
int PollTimeout(const Child& child, Clock::time_point now);

}  // namespace

std::vector<CaseRuns> RunInProcess(std::span<const TestCase> cases, const Progress& progress,
                                   unsigned jobs) {
  std::vector<CaseRuns> runs(cases.size());
  const std::size_t threads = std::min<std::size_t>(
      jobs != 0 ? jobs : std::max(1U, std::thread::hardware_concurrency()),
      (cases.size() + kCasesATurn - 1) / kCasesATurn);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t first = next.fetch_add(kCasesATurn); first < cases.size();
         first = next.fetch_add(kCasesATurn)) {
      const std::size_t last = std::min(cases.size(), first + kCasesATurn);
      LocateEach(cases.subspan(first, last - first), std::span(runs).subspan(first, last - first));
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
  }
  if (progress) progress(cases.size() * ImplCount, cases.size() * ImplCount);
  return runs;
}

std::vector<CaseRuns> RunProgram(std::span<const TestCase> cases, const ProgramOptions& options,
                                 const Progress& progress) {
  // A run that never finishes, should the run be stopped, stays marked so.
  CaseRuns unfinished;
  unfinished.fill({{}, RunEnd::NotStarted, ECANCELED});
  std::vector<CaseRuns> runs(cases.size(), unfinished);
  const std::size_t total = cases.size() * ImplCount;
  if (total == 0) return runs;

  // The next run to take, shared by the workers.
  void* shared = mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return runs;
  auto* next = new (shared) std::atomic<std::size_t>(0);
  int stop = 0;
  {
    const SignalWatch watch;
    std::vector<Worker> workers = StartWorkers(
        std::min<std::size_t>(std::max(1U, options.jobs), total), cases, options, *next);
    std::vector<pollfd> fds;
    std::size_t done = 0;
    while (stop == 0) {
      fds.clear();
      for (const Worker& worker : workers) {
        if (worker.results >= 0) fds.push_back({worker.results, POLLIN, 0});
      }
      if (fds.empty()) break;
      poll(fds.data(), fds.size(), 20);
      for (Worker& worker : workers) done += Collect(worker, runs);
      if (progress) progress(done, total);
      stop = watch.Pending();
    }
    StopWorkers(workers);
  }
  munmap(shared, sizeof(std::atomic<std::size_t>));
  // The runs are gone and the signals as they were: end as the signal says.
  if (stop != 0) raise(stop);
  return runs;
}

std::string DescribeEnd(const RunResult& run) {
  switch (run.end) {
    case RunEnd::Exited:
      return run.code == 0 ? "" : "exit status " + std::to_string(run.code);
    case RunEnd::Signalled:
      return "killed by signal " + std::to_string(run.code) + " (" + strsignal(run.code) + ")";
    case RunEnd::TimedOut: return "timed out";
    case RunEnd::OutputCapped: return "killed at the output cap";
    case RunEnd::NotStarted: return std::string("not started: ") + std::strerror(run.code);
  }
  return {};  // not reached: every end is named above
}

namespace {

// Runs each case on every implementation, reusing two streams: building a
// stream costs more than the run itself.
void LocateEach(std::span<const TestCase> cases, std::span<CaseRuns> runs) {
  std::istringstream in;
  std::ostringstream out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::int32_t impl = 0; impl < ImplCount; ++impl) {
      in.clear();
      in.str(cases[i].input);
      out.str({});
      LocatePoint(impl, in, out);
      runs[i][static_cast<std::size_t>(impl)].output = out.str();
    }
  }
}

SignalWatch::SignalWatch() {
  sigemptyset(&stops);
  for (const int stop : kStopSignals) sigaddset(&stops, stop);
  sigprocmask(SIG_BLOCK, &stops, &oldMask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &oldPipe);
}

SignalWatch::~SignalWatch() {
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
}

int SignalWatch::Pending() const {
  const timespec noWait{0, 0};
  const int signal = sigtimedwait(&stops, nullptr, &noWait);
  return signal > 0 ? signal : 0;
}

std::vector<Worker> StartWorkers(std::size_t count, std::span<const TestCase> cases,
                                 const ProgramOptions& options, std::atomic<std::size_t>& next) {
  std::vector<Worker> workers;
  for (std::size_t i = 0; i < count; ++i) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      for (Worker& other : workers) CloseFd(other.results);
      CloseFd(ends[0]);
      Work(cases, options, next, ends[1]);
    }
    CloseFd(ends[1]);
    if (pid < 0) {
      CloseFd(ends[0]);
      break;
    }
    SetNonBlocking(ends[0]);
    workers.push_back({pid, ends[0], {}});
  }
  return workers;
}

void OnStop(int /*signal*/) { gStopping = 1; }

// A worker: takes runs one after another until none is left, writing each
// result to `results`; told to stop, or orphaned, it kills its run and ends.
void Work(std::span<const TestCase> cases, const ProgramOptions& options,
          std::atomic<std::size_t>& next, int results) {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &terminate, nullptr);

  const std::size_t total = cases.size() * ImplCount;
  // Results go out a batch at a time, so that the collector wakes a few
  // hundred times a second rather than once a run.
  std::string batch;
  Clock::time_point sent = Clock::now();
  while (gStopping == 0) {
    const std::size_t run = next.fetch_add(1);
    if (run >= total) break;
    const RunResult result = RunOne(options, cases[run / ImplCount].input, run % ImplCount);
    const ResultHeader header{run, static_cast<std::int32_t>(result.end), result.code,
                              result.output.size()};
    char bytes[sizeof header];
    std::memcpy(bytes, &header, sizeof header);
    batch.append(bytes, sizeof header);
    batch += result.output;
    if (batch.size() >= kBatchBytes || Clock::now() - sent >= kBatchTime) {
      WriteAll(results, batch);
      batch.clear();
      sent = Clock::now();
    }
  }
  WriteAll(results, batch);
  _exit(0);
}

// Writes all of `bytes`; a worker whose collector is gone has no one to work for.
void WriteAll(int fd, const std::string& bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) _exit(1);
    written += static_cast<std::size_t>(n);
  }
}

// Reads what the worker has sent and files each whole result; the number filed.
std::size_t Collect(Worker& worker, std::vector<CaseRuns>& runs) {
  ReadAvailable(worker.results, worker.received, std::string::npos);
  std::size_t filed = 0;
  std::string& received = worker.received;
  std::size_t at = 0;
  ResultHeader header;
  while (received.size() - at >= sizeof header) {
    std::memcpy(&header, received.data() + at, sizeof header);
    if (received.size() - at - sizeof header < header.size) break;
    RunResult& result = runs[header.run / ImplCount][header.run % ImplCount];
    result.output = received.substr(at + sizeof header, header.size);
    result.end = static_cast<RunEnd>(header.end);
    result.code = header.code;
    at += sizeof header + header.size;
    ++filed;
  }
  received.erase(0, at);
  return filed;
}

// Tells each worker still at work to stop, and waits for every one.
void StopWorkers(std::vector<Worker>& workers) {
  for (Worker& worker : workers) {
    if (worker.results >= 0) kill(worker.pid, SIGTERM);
    CloseFd(worker.results);
  }
  for (const Worker& worker : workers) waitpid(worker.pid, nullptr, 0);
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// One process from its start until it has ended and its output is read.
RunResult RunOne(const ProgramOptions& options, const std::string& input, std::size_t impl) {
  Child child = Start(options, impl);
  Feed(child, input);
  while (!child.reaped || child.out >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (child.out >= 0) fds[count++] = {child.out, POLLIN, 0};
    if (child.in >= 0) fds[count++] = {child.in, POLLOUT, 0};
    if (!child.reaped && child.pidFd >= 0) fds[count++] = {child.pidFd, POLLIN, 0};
    poll(fds, count, PollTimeout(child, Clock::now()));

    Feed(child, input);
    Drain(child, options.outputCap);
    Reap(child);
    const Clock::time_point now = Clock::now();
    if (!child.reaped && (now >= child.deadline || gStopping != 0)) {
      Kill(child, RunEnd::TimedOut);
    }
    // A grandchild may hold the output open past the run's own end.
    if (child.reaped && now >= child.deadline) CloseFd(child.out);
  }
  CloseFd(child.in);
  CloseFd(child.pidFd);
  return std::move(child.result);
}

Child Start(const ProgramOptions& options, std::size_t impl) {
  Child child;
  child.deadline = Clock::now() + options.timeout;
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    child.result = {{}, RunEnd::NotStarted, errno};
    for (int& fd : input) CloseFd(fd);
    child.reaped = true;
    return child;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t restored;
  sigemptyset(&none);
  sigemptyset(&restored);
  sigaddset(&restored, SIGPIPE);
  for (const int stop : kStopSignals) sigaddset(&restored, stop);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &restored);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);

  std::string path = options.path;
  std::string number = std::to_string(impl);
  std::string keyword = "test-case";
  char* argv[] = {path.data(), number.data(), keyword.data(), nullptr};
  const int failed = posix_spawn(&child.pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  CloseFd(input[0]);
  CloseFd(output[1]);
  child.in = input[1];
  child.out = output[0];
  if (failed != 0) {
    child.result = {{}, RunEnd::NotStarted, failed};
    child.reaped = true;
    CloseFd(child.in);
    CloseFd(child.out);
    return child;
  }
  SetNonBlocking(child.in);
  SetNonBlocking(child.out);
  // Through syscall: this C library declares pidfd_open without C linkage.
  child.pidFd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0U));
  return child;
}

// Writes what the child's input pipe takes; closes it once all is written or
// the child has closed its end.
void Feed(Child& child, const std::string& input) {
  while (child.in >= 0 && child.written < input.size()) {
    const ssize_t n = write(child.in, input.data() + child.written, input.size() - child.written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n < 0) break;  // EPIPE: the child will not read the rest
    child.written += static_cast<std::size_t>(n);
  }
  CloseFd(child.in);
}

// Reads what the child has written so far; past `cap` bytes the child is killed.
void Drain(Child& child, std::size_t cap) {
  if (!ReadAvailable(child.out, child.result.output, cap)) Kill(child, RunEnd::OutputCapped);
}

// Appends what `fd` has to give now to `into`, closing it at its end; false,
// with `into` full, once more than `cap` bytes in all have come.
bool ReadAvailable(int& fd, std::string& into, std::size_t cap) {
  char buffer[1 << 16];
  while (fd >= 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) {
      CloseFd(fd);
      return true;
    }
    const std::size_t room = cap - into.size();
    into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) > room) return false;
  }
  return true;
}

void Reap(Child& child) {
  if (child.reaped) return;
  int status = 0;
  if (waitpid(child.pid, &status, WNOHANG) != child.pid) return;
  child.reaped = true;
  if (child.result.end != RunEnd::Exited) return;  // killed here: keep why
  if (WIFSIGNALED(status)) {
    child.result.end = RunEnd::Signalled;
    child.result.code = WTERMSIG(status);
  } else {
    child.result.code = WEXITSTATUS(status);
  }
}

// Kills the child's whole process group; its output is no longer wanted.
void Kill(Child& child, RunEnd end) {
  if (child.result.end == RunEnd::Exited) child.result.end = end;
  if (!child.reaped) kill(-child.pid, SIGKILL);
  CloseFd(child.in);
  CloseFd(child.out);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Milliseconds to wait for the child: until its deadline, rounded up, but at
// most a tenth of a second so that a stop is seen soon; a millisecond at a time
// where no process descriptor tells of its end.
int PollTimeout(const Child& child, Clock::time_point now) {
  if (child.deadline <= now) return child.reaped ? 0 : 1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(child.deadline - now);
  const bool blind = !child.reaped && child.pidFd < 0 && child.out < 0;
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), blind ? 1 : 100));
}

}  // namespace
