// Runs that could not be made, tried again: a start that failed for want of
// processes, memory or descriptors or while its program was written, or a run
// lost with its worker, is worth another try once others have ended.
#ifndef SCORE_RUN_RETRY_H
#define SCORE_RUN_RETRY_H

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string_view>

#include "score/run/child.h"
#include "score/run/run_result.h"

namespace locate_score {

// Tries of one run before it is left not made.
inline constexpr int kStartTries = 5;

// True for a run not made for a want that passes (EAGAIN, ENOMEM, EMFILE,
// ENFILE, ENOBUFS, EINTR, ETXTBSY for a program being written) or lost with
// its worker (ECANCELED); false for a
// run made, however it ended, and for a start that can never work (ENOENT,
// EACCES, ENOEXEC, ...).
[[nodiscard]] bool WorthRetrying(const RunResult& run);

// Makes a run with `attempt`, up to kStartTries times while the run is worth
// retrying, pausing 1, 2, 4, ... ms between tries; no more tries once `stop`
// is set. The last try's result.
[[nodiscard]] RunResult Retried(const std::function<RunResult()>& attempt,
                                const volatile std::sig_atomic_t& stop);

// RunChild, retried.
[[nodiscard]] RunResult RunChildRetried(const Launcher& launcher, std::size_t impl,
                                        std::string_view input,
                                        const volatile std::sig_atomic_t& stop);

// Sleeps for `length`, or less when a signal comes.
void Pause(std::chrono::milliseconds length);

}  // namespace locate_score

#endif  // SCORE_RUN_RETRY_H
