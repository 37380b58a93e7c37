// Everything one scoring run found, computed once for every report.
#ifndef SCORE_RESULTS_H
#define SCORE_RESULTS_H

#include <chrono>
#include <vector>

#include "score/analysis.h"
#include "score/case_file.h"
#include "score/run_result.h"
#include "score/scoring.h"

namespace locate_score {

// The cases, their runs (runs[i] belongs to cases[i]), the score and its
// analyses.
struct Results {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  Score score;
  Analysis analysis;
  std::chrono::duration<double> elapsed{};  // how long the runs took, as the runner measured
};

// Scores and analyses the runs of `cases`.
[[nodiscard]] Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs);

}  // namespace locate_score

#endif  // SCORE_RESULTS_H
