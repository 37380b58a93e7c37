// Scoring and analysing a run's results once.
#include "score/results.h"

#include <utility>

namespace locate_score {

Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs) {
  Results results{std::move(cases), std::move(runs), {}, {}, {}};
  results.score = ScoreRuns(results.cases, results.runs);
  results.analysis = Analyse(results.score);
  return results;
}

}  // namespace locate_score
