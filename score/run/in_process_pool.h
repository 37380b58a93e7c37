// Running the cases in this process, through the locator library.
#ifndef SCORE_RUN_IN_PROCESS_POOL_H
#define SCORE_RUN_IN_PROCESS_POOL_H

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "locator/locator.h"
#include "score/cases/case_file.h"
#include "score/run/run_inputs.h"
#include "score/run/run_result.h"

namespace locate_score {

// Told of case `i`'s input as it was read for its runs, on the thread that
// read it.
using InputRead = std::function<void(std::size_t i, const locate_point::LocateInput& input)>;

// Runs every input on every implementation with LocatePoint, on `jobs` threads
// (0: all there are to share out to), telling `read` of each input when given;
// progress is told once, at the end.
[[nodiscard]] std::vector<CaseRuns> RunInProcess(RunInputs cases, const Progress& progress = {}, unsigned jobs = 0,
                                                 const InputRead& read = {});

// Calls `task` on `jobs` threads (0: all there are to share out to) for turns [first, last) of
// 0 to `count` until all are done; what a task throws is thrown here once
// every thread has ended, the turns not yet taken left undone.
void RunOnThreads(std::size_t count, unsigned jobs,
                  const std::function<void(std::size_t first, std::size_t last)>& task);

}  // namespace locate_score

#endif  // SCORE_RUN_IN_PROCESS_POOL_H
