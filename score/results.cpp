// Scoring and analysing a run's results once.
#include "score/results.h"

#include <algorithm>
#include <utility>

namespace locate_score {

// Scores the runs, analyses that score and answers questions about both. Collect moves its
// arguments into the result first, so scoring must read them there. RunsNotMade counts within the
// cases CasesWithRunsNotMade lists, so wrong cases never add to it.
Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed) {
  Results results{std::move(cases), std::move(runs), {}, {}, minExposed, {}};
  results.score = ScoreRuns(results.cases, results.runs);
  results.analysis = Analyse(results.score);
  return results;
}

std::vector<std::size_t> CasesWithRunsNotMade(const Results& results) {
  std::vector<std::size_t> cases;
  if (results.score.notMadeCount == 0) return cases;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const CaseScore& row = results.score.cases[i];
    const CaseRuns& runs = results.runs[i];
    const bool notMade = std::any_of(runs.begin(), runs.end(), [](const RunResult& run) {
      return run.end == RunEnd::NotStarted;
    });
    if (!row.wrong && notMade) cases.push_back(i);
  }
  return cases;
}

std::size_t RunsNotMade(const Results& results, int impl) {
  std::size_t count = 0;
  if (results.score.notMadeCount == 0) return count;
  for (const std::size_t i : CasesWithRunsNotMade(results)) {
    const RunResult& run = results.runs[i][static_cast<std::size_t>(impl)];
    // Adds 0 or 1 for a case; an unscored one counts even if this implementation's own run was
    // made.
    count += results.score.cases[i].unscored || run.end == RunEnd::NotStarted;
  }
  return count;
}

bool SurvivorsTolerated(const Results& results) {
  // At least one case must not be wrong: with 2 cases, both wrong, 2 > 2 fails, so even a minimum
  // of 0 tolerates nothing.
  return results.score.cases.size() > results.score.wrongCount &&
         results.score.exposedCount >= results.minExposed;
}

}  // namespace locate_score
