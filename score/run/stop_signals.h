// The signals that stop a run of programs early, taken at one place in the
// collector's loop rather than acted on in a handler.
#ifndef SCORE_RUN_STOP_SIGNALS_H
#define SCORE_RUN_STOP_SIGNALS_H

#include <csignal>

#include "score/util/expected.h"

namespace locate_score {

// Signals that end the run early: the runs are killed first, since they sit
// in sessions of their own that a terminal's signals miss.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signal the collector stops its workers with, and the kernel once the
// collector is gone: one that a stop signal sent to the whole process group
// is not, so that a stop signal the caller ignored stops no worker either.
inline constexpr int kWorkerStop = SIGUSR1;

// While it lives, the stop signals are blocked, to be taken with Pending, and
// SIGPIPE is ignored so that a run leaving its input unread cannot end this
// process. A stop signal ignored when it begins (under nohup, or for a
// background job of a script) is left ignored, and stops nothing. Processes
// forked meanwhile inherit all of this.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  StopSignals(StopSignals&&) = delete;
  StopSignals& operator=(StopSignals&&) = delete;

  // Nothing once both are in place, else the errno of the call that failed
  // (then nothing was changed).
  [[nodiscard]] const Expected<void, int>& Ready() const { return ready_; }

  // The stop signal waiting to be taken, or 0.
  [[nodiscard]] int Pending() const;

  // The signals a started program gets back at their defaults: those of the
  // stop signals, SIGPIPE and the workers' stop that were not ignored when
  // this began.
  [[nodiscard]] const sigset_t& RestoredInPrograms() const { return restored_; }
  // The others, which a started program gets ignored, as the caller had them.
  [[nodiscard]] const sigset_t& IgnoredInPrograms() const { return ignored_; }

 private:
  sigset_t stops_{};
  sigset_t oldMask_{};
  sigset_t restored_{};
  sigset_t ignored_{};
  struct sigaction oldPipe_ {};
  Expected<void, int> ready_;
};

// The stop signals, SIGPIPE and the workers' stop: what a program gets back
// at their defaults when it is started with no StopSignals to say otherwise.
[[nodiscard]] sigset_t AllRestoredInPrograms();

// Whether `signal` is ignored in this process now.
[[nodiscard]] bool Ignored(int signal);

}  // namespace locate_score

#endif  // SCORE_RUN_STOP_SIGNALS_H
