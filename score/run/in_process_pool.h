// Running the cases in this process, through the locator library.
#ifndef SCORE_RUN_IN_PROCESS_POOL_H
#define SCORE_RUN_IN_PROCESS_POOL_H

#include <span>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/run_result.h"

namespace locate_score {

// Runs every case on every implementation with LocatePoint, on `jobs` threads
// (0: one a core); progress is told once, at the end.
[[nodiscard]] std::vector<CaseRuns> RunInProcess(std::span<const TestCase> cases,
                                                 const Progress& progress = {}, unsigned jobs = 0);

}  // namespace locate_score

#endif  // SCORE_RUN_IN_PROCESS_POOL_H
