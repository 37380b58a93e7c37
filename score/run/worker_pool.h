// Running the cases as processes of a program, from forked worker processes
// that each start and watch one run at a time.
#ifndef SCORE_RUN_WORKER_POOL_H
#define SCORE_RUN_WORKER_POOL_H

#include <span>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/child.h"
#include "score/run/run_inputs.h"
#include "score/run/run_result.h"

namespace locate_score {

// Runs every input on every implementation as a process of `command.path`,
// `jobs` at a time (at least 1); standard error of the runs is discarded. A
// run past the time limit or the output cap is killed with its whole process
// group. A run that could not be started for a passing want, or was lost
// with its worker, is tried again (see WorthRetrying), in later rounds by
// fewer workers; one still not made is left not started with the errno of
// the call that failed. A stop signal kills the runs, then ends this process
// as the signal says.
[[nodiscard]] std::vector<CaseRuns> RunProgram(RunInputs cases,
                                               const ChildCommand& command, unsigned jobs,
                                               const Progress& progress = {});

}  // namespace locate_score

#endif  // SCORE_RUN_WORKER_POOL_H
