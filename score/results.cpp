// Scoring and analysing a run's results once.
#include "score/results.h"

#include <utility>

namespace locate_score {

Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed) {
  Results results{std::move(cases), std::move(runs), {}, {}, minExposed, {}};
  results.score = ScoreRuns(results.cases, results.runs);
  results.analysis = Analyse(results.score);
  return results;
}

bool SurvivorsTolerated(const Results& results) {
  return results.score.cases.size() > results.score.wrongCount &&
         results.score.exposedCount >= results.minExposed;
}

}  // namespace locate_score
