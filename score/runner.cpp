// Running the cases: LocatePoint in-process, or a program as many processes at
// a time, each watched for its output, its end and its time limit.
#include "score/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

using Clock = std::chrono::steady_clock;

// The wake pipe's writing end and the stop signal caught, for the handlers.
int gWakeFd = -1;
volatile std::sig_atomic_t gStopSignal = 0;

// One process of a run, from its start until it is reaped.
struct Child {
  std::size_t run = 0;  // case index * ImplCount + implementation
  pid_t pid = -1;
  int in = -1;   // our end of its standard input; -1 once closed
  int out = -1;  // our end of its standard output; -1 once closed
  std::size_t written = 0;
  Clock::time_point deadline;
  bool reaped = false;
  RunResult result;
};

// Signals that end the run early: the children are killed first, since they
// sit in process groups of their own that a terminal's signals miss.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While it lives, SIGCHLD and the stop signals write a byte to the wake pipe
// so that poll wakes, and SIGPIPE is ignored so that a child leaving its input
// unread cannot end this process.
struct SignalWatch {
  int wakeRead = -1;
  int wakeWrite = -1;
  struct sigaction oldChild {};
  struct sigaction oldPipe {};
  struct sigaction oldStop[std::size(kStopSignals)] {};

  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  SignalWatch(SignalWatch&&) = delete;
  SignalWatch& operator=(SignalWatch&&) = delete;
};

std::vector<CaseRuns> RunAll(std::span<const TestCase> cases, const ProgramOptions& options,
                             const Progress& progress);
void StopAll(std::vector<Child>& children);
Child Start(const ProgramOptions& options, const TestCase& testCase, std::size_t run);
void Feed(Child& child, const std::string& input);
void Drain(Child& child, std::size_t cap);
void Reap(Child& child);
void Kill(Child& child, RunEnd end);
void CloseFd(int& fd);
int PollTimeout(const std::vector<Child>& children, Clock::time_point now);
void EmptyWakePipe(int fd);

}  // namespace

std::vector<CaseRuns> RunInProcess(std::span<const TestCase> cases, const Progress& progress) {
  std::vector<CaseRuns> runs(cases.size());
  const std::size_t total = cases.size() * ImplCount;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::int32_t impl = 0; impl < ImplCount; ++impl) {
      std::istringstream in(cases[i].input);
      std::ostringstream out;
      LocatePoint(impl, in, out);
      runs[i][static_cast<std::size_t>(impl)].output = std::move(out).str();
    }
    if (progress) progress((i + 1) * ImplCount, total);
  }
  return runs;
}

std::vector<CaseRuns> RunProgram(std::span<const TestCase> cases, const ProgramOptions& options,
                                 const Progress& progress) {
  std::vector<CaseRuns> runs = RunAll(cases, options, progress);
  // The children are gone and the handlers restored: end as the signal says.
  if (const int stop = gStopSignal; stop != 0) raise(stop);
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

void OnChildEnd(int /*signal*/) {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(gWakeFd, &byte, 1);
  errno = saved;
}

void OnStop(int signal) {
  gStopSignal = signal;
  OnChildEnd(signal);
}

std::vector<CaseRuns> RunAll(std::span<const TestCase> cases, const ProgramOptions& options,
                             const Progress& progress) {
  // A run that never finishes, should poll itself fail, stays marked so.
  CaseRuns unfinished;
  unfinished.fill({{}, RunEnd::NotStarted, ECANCELED});
  std::vector<CaseRuns> runs(cases.size(), unfinished);
  const std::size_t total = cases.size() * ImplCount;
  const std::size_t jobs = std::max(1U, options.jobs);
  const SignalWatch watch;
  std::vector<Child> children;
  std::vector<pollfd> fds;
  std::size_t next = 0;
  std::size_t done = 0;

  while (done < total) {
    while (children.size() < jobs && next < total) {
      children.push_back(Start(options, cases[next / ImplCount], next));
      ++next;
    }

    // The wake pipe first, then each child's open ends.
    fds.assign(1, pollfd{watch.wakeRead, POLLIN, 0});
    for (const Child& child : children) {
      if (child.out >= 0) fds.push_back({child.out, POLLIN, 0});
      if (child.in >= 0) fds.push_back({child.in, POLLOUT, 0});
    }
    if (poll(fds.data(), fds.size(), PollTimeout(children, Clock::now())) < 0 && errno != EINTR) {
      break;  // only when the system runs out of memory
    }
    if ((fds[0].revents & POLLIN) != 0) EmptyWakePipe(watch.wakeRead);
    if (gStopSignal != 0) {
      StopAll(children);
      break;
    }

    const Clock::time_point now = Clock::now();
    for (Child& child : children) {
      Feed(child, cases[child.run / ImplCount].input);
      Drain(child, options.outputCap);
      Reap(child);
      if (!child.reaped && now >= child.deadline) Kill(child, RunEnd::TimedOut);
      // A grandchild may hold the output open past the run's own end.
      if (child.reaped && now >= child.deadline) CloseFd(child.out);
    }

    const auto finished = [](const Child& child) { return child.reaped && child.out < 0; };
    for (Child& child : children) {
      if (!finished(child)) continue;
      CloseFd(child.in);
      runs[child.run / ImplCount][child.run % ImplCount] = std::move(child.result);
      ++done;
    }
    std::erase_if(children, finished);
    if (progress) progress(done, total);
  }
  return runs;
}

// Kills every child and waits for each, for a stop signal.
void StopAll(std::vector<Child>& children) {
  for (Child& child : children) {
    Kill(child, RunEnd::TimedOut);
    if (!child.reaped) waitpid(child.pid, nullptr, 0);
  }
  children.clear();
}

SignalWatch::SignalWatch() {
  gStopSignal = 0;
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  gWakeFd = wakeWrite;
  struct sigaction action {};
  action.sa_handler = OnChildEnd;
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCHLD, &action, &oldChild);
  action.sa_handler = OnStop;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &action, &oldStop[i]);
  }
  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  sigaction(SIGPIPE, &action, &oldPipe);
}

SignalWatch::~SignalWatch() {
  sigaction(SIGCHLD, &oldChild, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &oldStop[i], nullptr);
  }
  gWakeFd = -1;
  CloseFd(wakeRead);
  CloseFd(wakeWrite);
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Starts `path N test-case` in a process group of its own, with pipes for
// standard input and output and standard error on /dev/null.
Child Start(const ProgramOptions& options, const TestCase& testCase, std::size_t run) {
  Child child;
  child.run = run;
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
  sigaddset(&restored, SIGCHLD);
  for (const int stop : kStopSignals) sigaddset(&restored, stop);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &restored);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);

  std::string path = options.path;
  std::string impl = std::to_string(run % ImplCount);
  std::string keyword = "test-case";
  char* argv[] = {path.data(), impl.data(), keyword.data(), nullptr};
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
  Feed(child, testCase.input);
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
  char buffer[1 << 16];
  while (child.out >= 0) {
    const ssize_t n = read(child.out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      CloseFd(child.out);
      return;
    }
    std::string& output = child.result.output;
    const std::size_t room = cap - output.size();
    output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) > room) Kill(child, RunEnd::OutputCapped);
  }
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

// Milliseconds until the nearest deadline of a child not yet killed, rounded
// up; 0 when a child is ready to collect. Killed children are waited for a
// little at a time, though their end wakes poll at once.
int PollTimeout(const std::vector<Child>& children, Clock::time_point now) {
  auto nearest = Clock::time_point::max();
  for (const Child& child : children) {
    if (child.reaped && child.out < 0) return 0;
    if (child.result.end == RunEnd::Exited) nearest = std::min(nearest, child.deadline);
  }
  if (nearest == Clock::time_point::max()) return 10;
  if (nearest <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - now);
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 60'000));
}

void EmptyWakePipe(int fd) {
  char buffer[256];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace
