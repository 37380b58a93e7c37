// Blocking the stop signals for the length of a run and taking them after.
#include "score/run/stop_signals.h"

#include <cerrno>
#include <ctime>

namespace locate_score {

StopSignals::StopSignals() {
  sigemptyset(&stops_);
  sigemptyset(&restored_);
  sigemptyset(&ignored_);
  for (const int stop : kStopSignals) {
    if (Ignored(stop)) {
      sigaddset(&ignored_, stop);
      continue;
    }
    sigaddset(&stops_, stop);
    sigaddset(&restored_, stop);
  }
  sigaddset(Ignored(kWorkerStop) ? &ignored_ : &restored_, kWorkerStop);
  // The calls fail only on arguments that are not signals, which these are not.
  if (sigprocmask(SIG_BLOCK, &stops_, &oldMask_) != 0) {
    ready_ = Error(errno);
    return;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, &oldPipe_) != 0) {
    ready_ = Error(errno);
    static_cast<void>(sigprocmask(SIG_SETMASK, &oldMask_, nullptr));
    return;
  }
  sigaddset(oldPipe_.sa_handler == SIG_IGN ? &ignored_ : &restored_, SIGPIPE);
}

StopSignals::~StopSignals() {
  if (!ready_) return;
  // Putting back what the constructor read cannot fail.
  static_cast<void>(sigaction(SIGPIPE, &oldPipe_, nullptr));
  static_cast<void>(sigprocmask(SIG_SETMASK, &oldMask_, nullptr));
}

int StopSignals::Pending() const {
  const timespec noWait{0, 0};
  const int signal = sigtimedwait(&stops_, nullptr, &noWait);
  return signal > 0 ? signal : 0;  // -1 with EAGAIN: none waiting
}

sigset_t AllRestoredInPrograms() {
  sigset_t restored;
  sigemptyset(&restored);
  sigaddset(&restored, SIGPIPE);
  sigaddset(&restored, kWorkerStop);
  for (const int stop : kStopSignals) sigaddset(&restored, stop);
  return restored;
}

bool Ignored(int signal) {
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace locate_score
