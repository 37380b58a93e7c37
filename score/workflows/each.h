// --each: each case file scored on its own, a row a file.
#ifndef SCORE_WORKFLOWS_EACH_H
#define SCORE_WORKFLOWS_EACH_H

#include "score/workflows/console.h"
#include "score/workflows/plan.h"
#include "score/workflows/score_run.h"

namespace locate_score {

// Scores each file on its own (a folder's files and folders in name order, a
// folder in it scored as one), or with --shard one part of the rows, and
// writes the rows; a row with an error gets its row and the others go on.
[[nodiscard]] Scored ScoreEach(const Plan& plan, Console& console);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_EACH_H
