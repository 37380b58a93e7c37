// Everything one scoring run found, computed once for every report.
#ifndef SCORE_RESULTS_H
#define SCORE_RESULTS_H

#include <vector>

#include "score/analysis.h"
#include "score/case_file.h"
#include "score/run_result.h"
#include "score/scoring.h"

namespace locate_score {

// The cases, their runs (runs[i] belongs to cases[i]), the score and its
// analyses, and the --min-exposed it is judged by. A run stopped by malformed
// lines has only their `errors`.
struct Results {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  Score score;
  Analysis analysis;
  int minExposed = FaultyCount;
  std::vector<CaseError> errors;
};

// Scores and analyses the runs of `cases`.
[[nodiscard]] Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs,
                              int minExposed = FaultyCount);

// Whether the run succeeds with implementations surviving: --min-exposed is
// met by valid cases, so survivors are tolerated rather than failures.
[[nodiscard]] bool SurvivorsTolerated(const Results& results);

}  // namespace locate_score

#endif  // SCORE_RESULTS_H
