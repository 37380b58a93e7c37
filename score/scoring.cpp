// Scoring runs against the answers the cases expect.
#include "score/scoring.h"

#include <cstddef>
#include <string>

namespace locate_score {

namespace {

bool Answers(const RunResult& run, const std::string& expected) {
  // Matching output is not enough: a run that prints the expected text and then crashes or times
  // out still fails.
  return run.end == RunEnd::Exited && run.code == 0 && run.output == expected;
}

bool Made(const RunResult& run) { return run.end != RunEnd::NotStarted; }

}  // namespace

Score ScoreRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs) {
  Score score;
  score.cases.resize(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CaseScore& row = score.cases[i];
    // If implementation 0 never started, the case is neither wrong nor able to expose anything,
    // yet the loop below still counts its unmade runs.
    row.unscored = !Made(runs[i][0]);
    row.wrong = !row.unscored && !Answers(runs[i][0], cases[i].expected);
    if (row.wrong) {
      ++score.wrongCount;
      continue;
    }
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      const RunResult& run = runs[i][impl];
      score.notMadeCount += !Made(run);
      row.exposes[impl] = impl != 0 && !row.unscored && Made(run) && !Answers(run, cases[i].expected);
      // Accumulated over cases, so an implementation exposed by three cases adds one to
      // exposedCount, not three.
      score.exposed[impl] = score.exposed[impl] || row.exposes[impl];
    }
  }
  for (std::size_t impl = 1; impl < ImplCount; ++impl) score.exposedCount += score.exposed[impl];
  return score;
}

int ExitStatus(const Score& score, int minExposed) {
  // Tested first, so one unmade run and two wrong cases give 4, not 3.
  if (score.notMadeCount > 0) return 4;
  if (score.wrongCount > 0) return 3;
  if (score.cases.empty() || score.exposedCount < minExposed) return 2;
  return 0;
}

}  // namespace locate_score
