// merge: the parts of a run put back together and reported as the whole.
#ifndef SCORE_WORKFLOWS_MERGE_H
#define SCORE_WORKFLOWS_MERGE_H

#include "score/scoring/verdicts.h"
#include "score/workflows/console.h"
#include "score/workflows/plan.h"

namespace locate_score {

// Reads the parts named as the plan's files and writes the reports of the
// whole run; returns its exit status.
[[nodiscard]] ExitStatus Merge(Plan& plan, Console& console);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_MERGE_H
