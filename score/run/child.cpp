// One child process of a run: started by a clone that shares this process's
// memory until the program runs, fed and drained through non-blocking pipes,
// watched through its process descriptor.
#include "score/run/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include "score/util/wait.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace locate_score {

namespace {

// The child's start runs on a stack of its own; it calls a few system calls'
// wrappers, which a sanitizer's interceptors make deeper.
constexpr std::size_t kStackSize = std::size_t{256} << 10;

// What the child needs to become the program, and where it leaves the errno
// of the step that failed: with its memory shared, no pipe is needed for it.
struct StartPlan {
  const char* path = nullptr;
  char* const* argv = nullptr;
  int input = -1;
  int output = -1;
  int devNull = -1;
  int terminal = -1;
  sigset_t restored{};
  sigset_t ignored{};
  int error = 0;
};

int BecomeProgram(void* plan);

// Kills process group `group`; ESRCH, the group already gone, is all that can
// fail for a group this process made.
void KillGroup(pid_t group) { static_cast<void>(kill(-group, SIGKILL)); }

}  // namespace

Launcher::Launcher(ChildCommand command) : command_(std::move(command)) {
  devNull_ = Descriptor(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!devNull_.IsOpen()) {
    ready_ = Error(errno);
    return;
  }
  // No controlling terminal, none to leave.
  terminal_ = Descriptor(open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  stack_ = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (stack_ == MAP_FAILED) {
    stack_ = nullptr;
    ready_ = Error(errno);
  }
}

Launcher::~Launcher() {
  // Unmapping what mmap gave cannot fail.
  if (stack_ != nullptr) static_cast<void>(munmap(stack_, kStackSize));
}

void* Launcher::StackTop() const { return static_cast<char*>(stack_) + kStackSize; }

Child::Child(const Launcher& launcher, std::size_t impl, std::string_view input)
    : outputCap_(launcher.Command().outputCap),
      input_(input),
      deadline_(Clock::now() + launcher.Command().timeout) {
  if (const Expected<void, int> started = Start(launcher, impl); !started) {
    result_ = {{}, RunEnd::NotStarted, started.error()};
    reaped_ = true;
    in_.Close();
    out_.Close();
  }
}

Child::~Child() {
  if (reaped_) return;
  KillGroup(pid_);
  static_cast<void>(WaitForChild(pid_));
}

void Child::Step(bool stopping) {
  pollfd fds[3];
  nfds_t count = 0;
  const auto watch = [&](const Descriptor& fd, short events) {
    if (!fd.IsOpen()) return nfds_t{3};
    fds[count] = {fd.Get(), events, 0};
    return count++;
  };
  const nfds_t outAt = watch(out_, POLLIN);
  const nfds_t inAt = watch(in_, POLLOUT);
  const nfds_t pidAt = watch(pidFd_, POLLIN);
  if (poll(fds, count, PollTimeout(Clock::now())) < 0 && errno != EINTR) {
    GiveUp(errno);
    return;
  }
  const auto events = [&](nfds_t at) { return at < count ? fds[at].revents : short{0}; };

  if (events(inAt) != 0) WriteAvailable(in_, input_, written_);
  if (events(outAt) != 0) Read();
  if (Ended(events(pidAt))) {
    // Whatever the program wrote is in the pipe by now; what it left behind
    // is killed with its group before the program is reaped, so that the
    // group's number cannot yet belong to anyone else.
    Read();
    KillGroup(pid_);
    in_.Close();
    out_.Close();
    Reap();
    return;
  }
  if (Clock::now() >= deadline_ || stopping) Kill(RunEnd::TimedOut);
}

void Child::Kill(RunEnd end) {
  if (result_.end == RunEnd::Exited) result_.end = end;
  KillGroup(pid_);
  in_.Close();
  out_.Close();
}

RunResult RunChild(const Launcher& launcher, std::size_t impl, std::string_view input,
                   const volatile std::sig_atomic_t& stop) {
  Child child(launcher, impl, input);
  while (!child.Done()) child.Step(stop != 0);
  return child.Finish();
}

RunResult RunChild(const ChildCommand& command, std::size_t impl, std::string_view input,
                   const volatile std::sig_atomic_t& stop) {
  const Launcher launcher(command);
  return RunChild(launcher, impl, input, stop);
}

// Our ends of the pipes are non-blocking before the start, so that a failure
// there leaves no process behind. Every signal is blocked across the clone,
// so that no handler of this process runs in the child on its shared memory;
// the child puts back the ones this program handles before it unblocks them.
Expected<void, int> Child::Start(const Launcher& launcher, std::size_t impl) {
  TRY(launcher.Ready());
  Pipe input;
  TRY_ASSIGN(input, OpenPipe());
  Pipe output;
  TRY_ASSIGN(output, OpenPipe());
  TRY(SetNonBlocking(input.write));
  TRY(SetNonBlocking(output.read));
  WriteAvailable(input.write, input_, written_);

  std::string number = std::to_string(impl);
  std::string keyword = "test-case";
  std::string path = launcher.Command().path;
  char* argv[] = {path.data(), number.data(), keyword.data(), nullptr};
  StartPlan plan{path.c_str(), argv, input.read.Get(), output.write.Get(),
                 launcher.DevNull().Get(), launcher.Terminal().Get(), launcher.Command().restored, launcher.Command().ignored, 0};
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  // Setting the mask of this thread with a valid set cannot fail.
  static_cast<void>(pthread_sigmask(SIG_SETMASK, &all, &old));
  int pidFd = -1;
  constexpr int kFlags = CLONE_VM | CLONE_VFORK | SIGCHLD;
  pid_ = clone(BecomeProgram, launcher.StackTop(), kFlags | CLONE_PIDFD, &plan, &pidFd);
  // A kernel without process descriptors: watched by asking instead.
  if (pid_ < 0 && errno == EINVAL) pid_ = clone(BecomeProgram, launcher.StackTop(), kFlags, &plan);
  const int cloneError = pid_ < 0 ? errno : 0;
  static_cast<void>(pthread_sigmask(SIG_SETMASK, &old, nullptr));
  if (pid_ < 0) return Error(cloneError);
  pidFd_ = Descriptor(pidFd);
  if (plan.error != 0) {
    static_cast<void>(WaitForChild(pid_));
    return Error(plan.error);
  }
  in_ = std::move(input.write);
  out_ = std::move(output.read);
  return {};
}

// Whether the program has ended, reaped or not: told by its process
// descriptor where there is one, else asked without reaping it.
bool Child::Ended(short pidFdEvents) {
  if (reaped_) return true;
  if (pidFd_.IsOpen()) return pidFdEvents != 0;
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

void Child::Read() {
  if (!ReadAvailable(out_, result_.output, result_.droppedBytes, kKeptOutput, outputCap_)) {
    Kill(RunEnd::OutputCapped);
  }
}

// Reaps a child known to have ended.
void Child::Reap() {
  const Expected<int, int> status = WaitForChild(pid_);
  reaped_ = true;
  if (!status) {
    result_ = {{}, RunEnd::NotStarted, status.error()};
    return;
  }
  if (result_.end != RunEnd::Exited) return;  // killed here: keep why
  if (WIFSIGNALED(*status)) {
    result_.end = RunEnd::Signalled;
    result_.code = WTERMSIG(*status);
  } else {
    result_.code = WEXITSTATUS(*status);
  }
}

// The child cannot be watched (poll failed): it is killed, waited for, and
// counted as a run that could not be made, with the call's errno and no
// output, as every run not started.
void Child::GiveUp(int error) {
  Kill(RunEnd::NotStarted);
  result_ = {{}, RunEnd::NotStarted, error};
  static_cast<void>(WaitForChild(pid_));
  reaped_ = true;
}

// Milliseconds to wait: until the deadline, rounded up, but at most a tenth of
// a second so that a stop is seen soon; a millisecond at a time where no
// process descriptor tells of the end.
int Child::PollTimeout(Clock::time_point now) const {
  if (deadline_ <= now) return pidFd_.IsOpen() ? 100 : 1;  // killed at the deadline: wait for the end
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now);
  return static_cast<int>(
      std::min<std::chrono::milliseconds::rep>(wait.count(), pidFd_.IsOpen() ? 100 : 1));
}

namespace {

// In the child, on the shared memory and with every signal blocked: standard
// input and output from the pipes, standard error to /dev/null, a process
// group of its own, no controlling terminal (so that nothing it writes to
// /dev/tty reaches this program's terminal; leaving the terminal costs a run
// far less than a session of its own would), the signals this program
// handles or ignores for itself back at their defaults or ignored as the
// caller had them, none blocked; then the program. A step that fails leaves
// its errno in the plan.
int BecomeProgram(void* plan) {
  StartPlan& p = *static_cast<StartPlan*>(plan);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&p.restored, signal) == 1) static_cast<void>(sigaction(signal, &byDefault, nullptr));
    if (sigismember(&p.ignored, signal) == 1) static_cast<void>(sigaction(signal, &ignore, nullptr));
  }
  sigset_t none;
  sigemptyset(&none);
  // Not a session's leader, the child alone leaves the terminal, which the
  // rest of the session keeps; should that fail, the run starts all the same.
  if (p.terminal >= 0) static_cast<void>(ioctl(p.terminal, TIOCNOTTY));
  if (setpgid(0, 0) == 0 && dup2(p.input, STDIN_FILENO) >= 0 && dup2(p.output, STDOUT_FILENO) >= 0 &&
      dup2(p.devNull, STDERR_FILENO) >= 0 && sigprocmask(SIG_SETMASK, &none, nullptr) == 0) {
    execve(p.path, p.argv, environ);
  }
  p.error = errno;
  _exit(127);
}

}  // namespace

}  // namespace locate_score
