// What one run of one implementation on one case gave: plain data shared by
// the runners, the scoring and the reports.
#ifndef SCORE_RUN_RESULT_H
#define SCORE_RUN_RESULT_H

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "locator/locator.h"

namespace locate_score {

// How a run ended.
enum class RunEnd {
  Exited,        // `code` is the exit status
  Signalled,     // `code` is the signal that ended it: a crash
  TimedOut,      // killed at the time limit
  OutputCapped,  // killed once its output passed the cap
  NotStarted,    // the process could not be started; `code` is the errno
};

// One implementation's run of one case.
struct RunResult {
  std::string output;  // standard output, at most the cap
  RunEnd end = RunEnd::Exited;
  int code = 0;
};

// What implementations 0 to 13 did with one case, indexed by implementation.
using CaseRuns = std::array<RunResult, ImplCount>;

// Called as runs finish with the number done so far and the number in all.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

}  // namespace locate_score

#endif  // SCORE_RUN_RESULT_H
