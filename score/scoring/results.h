// Everything one scoring run found, computed once for every report.
#ifndef SCORE_SCORING_RESULTS_H
#define SCORE_SCORING_RESULTS_H

#include <chrono>
#include <cstddef>
#include <vector>

#include "score/scoring/analysis.h"
#include "score/cases/case_file.h"
#include "score/run/run_result.h"
#include "score/scoring/scoring.h"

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
  std::chrono::duration<double> elapsed{};  // how long the runs took, as the runner measured
};

// Scores and analyses the runs of `cases`.
[[nodiscard]] Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs,
                              int minExposed = FaultyCount);

// The cases, not wrong, with a run the score needed that was not made, in
// order.
[[nodiscard]] std::vector<std::size_t> CasesWithRunsNotMade(const Results& results);

// How many runs of implementation `impl` the score needed but were not made:
// its own in cases not wrong, and one for each unscored case. An
// implementation no case exposes is undecided, rather than surviving, when
// there are any.
[[nodiscard]] std::size_t RunsNotMade(const Results& results, int impl);

// Whether the run succeeds with implementations surviving: --min-exposed is
// met by valid cases, so survivors are tolerated rather than failures.
[[nodiscard]] bool SurvivorsTolerated(const Results& results);

}  // namespace locate_score

#endif  // SCORE_SCORING_RESULTS_H
