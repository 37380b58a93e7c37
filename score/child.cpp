// One child process of a run: started with every spawn call checked, fed and
// drained through non-blocking pipes, reaped through its process descriptor.
#include "score/child.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <string>
#include <utility>

#include "score/stop_signals.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace locate_score {

namespace {

// The spawn settings of a run, destroyed with it.
struct SpawnSettings {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  bool actionsMade = false;
  bool attributesMade = false;

  SpawnSettings() = default;
  ~SpawnSettings();
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  SpawnSettings(SpawnSettings&&) = delete;
  SpawnSettings& operator=(SpawnSettings&&) = delete;

  // Standard input and output from the pipes, standard error to /dev/null, a
  // process group of its own, no signal blocked and the stop signals and
  // SIGPIPE at their defaults; 0, or the error of the call that failed.
  int Make(const Descriptor& input, const Descriptor& output);
};

// Kills process group `group`; ESRCH, the group already gone, is all that can
// fail for a group this process made.
void KillGroup(pid_t group) { static_cast<void>(kill(-group, SIGKILL)); }

}  // namespace

Child::Child(const ChildCommand& command, std::size_t impl, std::string_view input)
    : outputCap_(command.outputCap), input_(input), deadline_(Clock::now() + command.timeout) {
  if (const int error = Start(command, impl); error != 0) {
    result_ = {{}, RunEnd::NotStarted, error};
    reaped_ = true;
    in_.Close();
    out_.Close();
  }
}

Child::~Child() {
  if (reaped_) return;
  KillGroup(pid_);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void Child::Step(bool stopping) {
  pollfd fds[3];
  nfds_t count = 0;
  if (out_.IsOpen()) fds[count++] = {out_.Get(), POLLIN, 0};
  if (in_.IsOpen()) fds[count++] = {in_.Get(), POLLOUT, 0};
  if (!reaped_ && pidFd_.IsOpen()) fds[count++] = {pidFd_.Get(), POLLIN, 0};
  if (poll(fds, count, PollTimeout(Clock::now())) < 0 && errno != EINTR) {
    GiveUp(errno);
    return;
  }

  WriteAvailable(in_, input_, written_);
  if (!ReadAvailable(out_, result_.output, outputCap_)) Kill(RunEnd::OutputCapped);
  Reap();
  const Clock::time_point now = Clock::now();
  if (!reaped_ && (now >= deadline_ || stopping)) Kill(RunEnd::TimedOut);
  // A process the run left behind may hold the output open past the run's end.
  if (reaped_ && now >= deadline_) out_.Close();
}

void Child::Kill(RunEnd end) {
  if (result_.end == RunEnd::Exited) result_.end = end;
  if (!reaped_) KillGroup(pid_);
  in_.Close();
  out_.Close();
}

RunResult RunChild(const ChildCommand& command, std::size_t impl, std::string_view input,
                   const volatile std::sig_atomic_t& stop) {
  Child child(command, impl, input);
  while (!child.Done()) child.Step(stop != 0);
  return child.Finish();
}

// Our ends of the pipes are non-blocking before the start, so that a failure
// there leaves no process behind.
int Child::Start(const ChildCommand& command, std::size_t impl) {
  Pipe input;
  Pipe output;
  SpawnSettings settings;
  int error = OpenPipe(input);
  if (error == 0) error = OpenPipe(output);
  if (error == 0) error = SetNonBlocking(input.write);
  if (error == 0) error = SetNonBlocking(output.read);
  if (error == 0) error = settings.Make(input.read, output.write);
  if (error != 0) return error;

  std::string path = command.path;
  std::string number = std::to_string(impl);
  std::string keyword = "test-case";
  char* argv[] = {path.data(), number.data(), keyword.data(), nullptr};
  error = posix_spawn(&pid_, path.c_str(), &settings.actions, &settings.attributes, argv, environ);
  if (error != 0) return error;
  in_ = std::move(input.write);
  out_ = std::move(output.read);
  // Through syscall: this C library declares pidfd_open without C linkage.
  // Without one (an old kernel), PollTimeout looks every millisecond instead.
  pidFd_ = Descriptor(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0U)));
  return 0;
}

void Child::Reap() {
  if (reaped_) return;
  int status = 0;
  const pid_t reaped = waitpid(pid_, &status, WNOHANG);
  if (reaped == 0 || (reaped < 0 && errno == EINTR)) return;
  if (reaped < 0) {
    GiveUp(errno);
    return;
  }
  reaped_ = true;
  if (result_.end != RunEnd::Exited) return;  // killed here: keep why
  if (WIFSIGNALED(status)) {
    result_.end = RunEnd::Signalled;
    result_.code = WTERMSIG(status);
  } else {
    result_.code = WEXITSTATUS(status);
  }
}

// The child cannot be watched (poll or waitpid failed): it is killed, waited
// for, and counted as a run that could not be made, with the call's errno.
void Child::GiveUp(int error) {
  Kill(RunEnd::NotStarted);
  result_.code = error;
  while (!reaped_ && waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

// Milliseconds to wait: until the deadline, rounded up, but at most a tenth of
// a second so that a stop is seen soon; a millisecond at a time where no
// process descriptor tells of the end and no output pipe is left to wake us.
int Child::PollTimeout(Clock::time_point now) const {
  if (deadline_ <= now) return reaped_ ? 0 : 1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now);
  const bool blind = !reaped_ && !pidFd_.IsOpen() && !out_.IsOpen();
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), blind ? 1 : 100));
}

namespace {

SpawnSettings::~SpawnSettings() {
  // Destroying what init made cannot fail.
  if (attributesMade) static_cast<void>(posix_spawnattr_destroy(&attributes));
  if (actionsMade) static_cast<void>(posix_spawn_file_actions_destroy(&actions));
}

int SpawnSettings::Make(const Descriptor& input, const Descriptor& output) {
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
  actionsMade = true;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) return error;
  attributesMade = true;

  sigset_t none;
  sigemptyset(&none);
  const sigset_t restored = RestoredInPrograms();
  const int errors[] = {
      posix_spawn_file_actions_adddup2(&actions, input.Get(), STDIN_FILENO),
      posix_spawn_file_actions_adddup2(&actions, output.Get(), STDOUT_FILENO),
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0),
      posix_spawnattr_setsigmask(&attributes, &none),
      posix_spawnattr_setsigdefault(&attributes, &restored),
      posix_spawnattr_setpgroup(&attributes, 0),
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                POSIX_SPAWN_SETSIGDEF),
  };
  const auto* failed = std::find_if(std::begin(errors), std::end(errors), [](int e) { return e != 0; });
  return failed == std::end(errors) ? 0 : *failed;
}

}  // namespace

}  // namespace locate_score
