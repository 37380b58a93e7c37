// Trying a run again after a short pause.
#include "score/run/retry.h"

#include <cerrno>
#include <ctime>

namespace locate_score {

// Sorts failed starts into those another try may cure and those it cannot, and repeats an attempt
// while the former last. RunChildRetried puts RunChild through the same loop as any other attempt.
// The first attempt is made even when the stop flag is already set, so there is a result to return
// whatever happens.
bool WorthRetrying(const RunResult& run) {
  if (run.end != RunEnd::NotStarted) return false;
  switch (run.code) {
    case EAGAIN:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case EINTR:
    case ETXTBSY:
    case ECANCELED: return true;
    default: return false;
  }
}

RunResult Retried(const std::function<RunResult()>& attempt, const volatile std::sig_atomic_t& stop) {
  RunResult run = attempt();
  std::chrono::milliseconds pause{1};
  // With kStartTries at 5, a run that keeps failing waits 1, 2, 4 and 8 ms, 15 ms in all.
  for (int tries = 1; tries < kStartTries && WorthRetrying(run) && stop == 0; ++tries) {
    Pause(pause);
    pause *= 2;
    run = attempt();
  }
  return run;
}

RunResult RunChildRetried(const Launcher& launcher, std::size_t impl, std::string_view input,
                          const volatile std::sig_atomic_t& stop) {
  return Retried([&] { return RunChild(launcher, impl, input, stop); }, stop);
}

void Pause(std::chrono::milliseconds length) {
  // A timespec takes less than a second in its nanoseconds, so 1500 ms is split into 1 s and
  // 500000000 ns.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  const timespec wait{static_cast<std::time_t>(seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(length - seconds).count())};
  // Cut short by a signal, the pause is over: the caller looks at why.
  static_cast<void>(nanosleep(&wait, nullptr));
}

}  // namespace locate_score
