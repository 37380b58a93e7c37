// Running the cases in this process, through the locator library.
#ifndef SCORE_RUN_IN_PROCESS_POOL_H
#define SCORE_RUN_IN_PROCESS_POOL_H

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/run_inputs.h"
#include "score/run/run_result.h"

namespace locate_score {

// Runs every input on every implementation with LocatePoint, on `jobs` threads
// (0: all there are to share out to); progress is told once, at the end.
[[nodiscard]] std::vector<CaseRuns> RunInProcess(RunInputs cases,
                                                 const Progress& progress = {}, unsigned jobs = 0);

// Calls `task` on `jobs` threads (0: all there are to share out to) for turns [first, last) of
// 0 to `count` until all are done; what a task throws is thrown here once
// every thread has ended, the turns not yet taken left undone.
void RunOnThreads(std::size_t count, unsigned jobs,
                  const std::function<void(std::size_t first, std::size_t last)>& task);

}  // namespace locate_score

#endif  // SCORE_RUN_IN_PROCESS_POOL_H
