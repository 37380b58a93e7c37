// Scoring and analysing a run's results once.
#include "score/scoring/results.h"

#include <utility>

namespace locate_score {

Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed) {
  Results results{std::move(cases), std::move(runs), {}, {}, minExposed, {}, {}};
  results.score = ScoreRuns(results.cases, results.runs);
  results.analysis = Analyse(results.score);
  return results;
}

std::vector<std::size_t> CasesWithRunsNotMade(const Results& results) {
  std::vector<std::size_t> cases;
  if (results.score.notMadeCount == 0) return cases;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const bool notMade = results.runs[i].EndedMask(RunEnd::NotStarted) != 0;
    if (!results.score.cases[i].wrong && notMade) cases.push_back(i);
  }
  return cases;
}

std::size_t RunsNotMade(const Results& results, int impl) {
  std::size_t count = 0;
  if (results.score.notMadeCount == 0) return count;
  for (const std::size_t i : CasesWithRunsNotMade(results)) {
    const bool notMade = (results.runs[i].EndedMask(RunEnd::NotStarted) & (1U << impl)) != 0;
    count += results.score.cases[i].unscored || notMade;
  }
  return count;
}

bool SurvivorsTolerated(const Results& results) {
  return results.score.cases.size() > results.score.wrongCount &&
         results.score.exposedCount >= results.minExposed;
}

}  // namespace locate_score
