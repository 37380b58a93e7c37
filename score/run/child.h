// One run of a locate-point program as a child process: its start, its
// input, its output, its end.
#ifndef SCORE_RUN_CHILD_H
#define SCORE_RUN_CHILD_H

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>

#include "score/run/run_result.h"
#include "score/run/stop_signals.h"
#include "score/util/descriptor.h"
#include "score/util/expected.h"

namespace locate_score {

// A run past this is killed and shown as a time-out, unless told otherwise.
inline constexpr std::chrono::milliseconds kDefaultTimeout{2000};

// How a run is made: `path N test-case`, the case's input on standard input,
// standard error discarded, the signals `restored` at their defaults and
// those `ignored` ignored.
struct ChildCommand {
  std::string path;
  std::chrono::milliseconds timeout = kDefaultTimeout;
  std::size_t outputCap = kOutputCap;
  sigset_t restored = AllRestoredInPrograms();
  sigset_t ignored{};
};

// What every run of one worker shares, made once: the command, /dev/null for
// the runs' standard error, this process's controlling terminal (which the
// runs leave), and the stack their start runs on.
class Launcher {
 public:
  explicit Launcher(ChildCommand command);
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
  Launcher(Launcher&&) = delete;
  Launcher& operator=(Launcher&&) = delete;

  [[nodiscard]] const ChildCommand& Command() const { return command_; }
  // Nothing once all is made, else the errno of the call that failed.
  [[nodiscard]] const Expected<void, int>& Ready() const { return ready_; }
  [[nodiscard]] const Descriptor& DevNull() const { return devNull_; }
  // Not open where this process has no controlling terminal.
  [[nodiscard]] const Descriptor& Terminal() const { return terminal_; }
  // The top of the stack a child starts on.
  [[nodiscard]] void* StackTop() const;

 private:
  ChildCommand command_;
  Descriptor devNull_;
  Descriptor terminal_;
  void* stack_ = nullptr;
  Expected<void, int> ready_;
};

// One process of a run, from its start until it is reaped and its output read.
// Going before that, it kills the run's process group and reaps it.
class Child {
 public:
  // Starts `command.path impl test-case` in a process group of its own,
  // with no controlling terminal, its standard input fed from
  // `input` (which must outlive the child); as much of it as the pipe takes
  // is written before the start. SIGPIPE must be
  // ignored meanwhile (StopSignals does), lest a run that leaves its input
  // unread end this process. When a call on the way to the start fails, in
  // this process or in the child before it runs the program, the child is
  // done at once, not started, with that call's errno as the code.
  Child(const Launcher& launcher, std::size_t impl, std::string_view input);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&&) = delete;
  Child& operator=(Child&&) = delete;

  // Reaped, its output read and its process group killed.
  [[nodiscard]] bool Done() const { return reaped_; }

  // Waits until the child can take input, has output or has ended, or until
  // the next time worth looking, and takes what happened; kills the child
  // past its deadline, its output cap, or when `stopping`. Once the program
  // has ended, what it left in the pipe is read and its process group killed,
  // so that nothing it started outlives the run or holds the result back.
  void Step(bool stopping);

  // Kills the whole process group; `end` says why unless the run had ended.
  void Kill(RunEnd end);

  // How the run went; call once, when Done.
  [[nodiscard]] RunResult Finish() { return std::move(result_); }

 private:
  using Clock = std::chrono::steady_clock;

  Expected<void, int> Start(const Launcher& launcher, std::size_t impl);
  [[nodiscard]] bool Ended(short pidFdEvents);
  void Read();
  void Reap();
  void GiveUp(int error);
  [[nodiscard]] int PollTimeout(Clock::time_point now) const;

  std::size_t outputCap_;
  std::string_view input_;
  std::size_t written_ = 0;
  Clock::time_point deadline_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  Descriptor pidFd_;  // readable once the process has ended; closed where the kernel has none
  Descriptor in_;     // our end of its standard input
  Descriptor out_;    // our end of its standard output
  RunResult result_;
};

// Runs one child to its end; a set `stop` kills it as timed out.
[[nodiscard]] RunResult RunChild(const Launcher& launcher, std::size_t impl,
                                 std::string_view input, const volatile std::sig_atomic_t& stop);

// The same with a launcher made for the one run.
[[nodiscard]] RunResult RunChild(const ChildCommand& command, std::size_t impl,
                                 std::string_view input, const volatile std::sig_atomic_t& stop);

}  // namespace locate_score

#endif  // SCORE_RUN_CHILD_H
