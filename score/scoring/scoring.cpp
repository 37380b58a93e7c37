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
    row.verdict = (notMade & 1U) != 0    ? CaseVerdict::Unscored
                  : (answered & 1U) == 0 ? CaseVerdict::Wrong
                                         : CaseVerdict::Valid;
    if (row.verdict == CaseVerdict::Wrong) {
      ++score.wrongCount;
      continue;
    }
    score.notMadeCount += static_cast<std::size_t>(std::popcount(notMade));
    if (row.verdict == CaseVerdict::Unscored) continue;
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const bool made = (notMade & (1U << impl)) == 0;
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

std::size_t ValidCount(const Score& score) { return score.cases.size() - score.wrongCount; }

bool MeetsMinExposed(const Score& score, int minExposed) {
  return ValidCount(score) > 0 && score.exposedCount >= minExposed;
}

ExitStatus StatusOf(const Score& score, int minExposed) {
  if (score.notMadeCount > 0) return ExitStatus::Incomplete;
  if (score.wrongCount > 0) return ExitStatus::WrongCase;
  if (!MeetsMinExposed(score, minExposed)) return ExitStatus::TooFewExposed;
  return ExitStatus::Success;
}

}  // namespace locate_score
