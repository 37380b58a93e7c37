// Scoring runs against the answers the cases expect.
#include "score/scoring/scoring.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace locate_score {

Score ScoreRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs) {
  Score score;
  score.cases.resize(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CaseScore& row = score.cases[i];
    const std::uint16_t answered = runs[i].AnsweredMask(cases[i].expected);
    const std::uint16_t notMade = runs[i].EndedMask(RunEnd::NotStarted);
    row.unscored = (notMade & 1U) != 0;
    row.wrong = !row.unscored && (answered & 1U) == 0;
    if (row.wrong) {
      ++score.wrongCount;
      continue;
    }
    score.notMadeCount += static_cast<std::size_t>(std::popcount(notMade));
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const bool made = !row.unscored && (notMade & (1U << impl)) == 0;
      row.exposes[impl] = made && (answered & (1U << impl)) == 0;
      score.exposed[impl] = score.exposed[impl] || row.exposes[impl];
    }
  }
  for (std::size_t impl = 1; impl < ImplCount; ++impl) score.exposedCount += score.exposed[impl];
  return score;
}

std::vector<int> Surviving(const Score& score) {
  std::vector<int> surviving;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (!score.exposed[ImplIndex(impl)]) surviving.push_back(impl);
  }
  return surviving;
}

int ExitStatus(const Score& score, int minExposed) {
  if (score.notMadeCount > 0) return 4;
  if (score.wrongCount > 0) return 3;
  if (score.cases.empty() || score.exposedCount < minExposed) return 2;
  return 0;
}

}  // namespace locate_score
