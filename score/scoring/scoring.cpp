// Scoring runs against the answers the cases expect.
#include "score/scoring/scoring.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "score/util/large_pages.h"
#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

// A block of cases is scored on a thread of its own, and its counts added to
// the others' in order.
constexpr std::size_t kCasesABlock = std::size_t{1} << 16;

struct BlockCounts {
  std::size_t wrong = 0;
  std::size_t notMade = 0;
  std::uint16_t exposed = 0;  // bit N for implementation N
};

// The three spans run in step: rows[i] is scored from runs[i] and cases[i]. Wrong and unscored
// rows are left before `exposes` is touched, so they rely on it starting out empty.
BlockCounts ScoreBlock(std::span<const TestCase> cases, std::span<const CaseRuns> runs,
                       std::span<CaseScore> rows) {
  BlockCounts counts;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CaseScore& row = rows[i];
    const std::uint16_t answered = runs[i].AnsweredMask(cases[i].Expected());
    const std::uint16_t notMade = runs[i].EndedMask(RunEnd::NotStarted);
    // Whether the reference ran is asked first, since a run that never started has no answer to
    // hold against the case.
    row.verdict = (notMade & 1U) != 0    ? CaseVerdict::Unscored
                  : (answered & 1U) == 0 ? CaseVerdict::Wrong
                                         : CaseVerdict::Valid;
    if (row.verdict == CaseVerdict::Wrong) {
      ++counts.wrong;
      continue;
    }
    // Counted after wrong cases have left the loop but before unscored ones do, so an unscored
    // case adds its reference's missing run and those of the others.
    counts.notMade += static_cast<std::size_t>(std::popcount(notMade));
    if (row.verdict == CaseVerdict::Unscored) continue;
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const bool made = (notMade & (1U << impl)) == 0;
      // With `answered` 0b0011 and `notMade` 0b0100, implementation 1 answered as expected, 2 has
      // no run to judge, and 3 onwards are exposed.
      row.exposes.Set(impl, made && (answered & (1U << impl)) == 0);
      if (row.exposes[impl]) counts.exposed = static_cast<std::uint16_t>(counts.exposed | (1U << impl));
    }
  }
  return counts;
}

}  // namespace

Score ScoreRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs) {
  Score score;
  ResizeOnLargePages(score.cases, cases.size(), SideBySideThreads());
  std::vector<BlockCounts> blocks(BlockCount(cases.size(), kCasesABlock));
  // Each block writes only blocks[k] and its own stretch of rows, both sized beforehand, so the
  // threads need no lock. `runs` must be at least as long as `cases`.
  RunBlocksSideBySide(cases.size(), kCasesABlock, [&](std::size_t k, std::size_t first, std::size_t last) {
    blocks[k] = ScoreBlock(cases.subspan(first, last - first), runs.subspan(first, last - first),
                           std::span(score.cases).subspan(first, last - first));
  });
  // The masks are joined by OR, so an implementation exposed in several blocks still counts once
  // in exposedCount.
  std::uint16_t exposed = 0;
  for (const BlockCounts& block : blocks) {
    score.wrongCount += block.wrong;
    score.notMadeCount += block.notMade;
    exposed = static_cast<std::uint16_t>(exposed | block.exposed);
  }
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    score.exposed[impl] = (exposed & (1U << impl)) != 0;
    score.exposedCount += score.exposed[impl];
  }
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
  // The first test matters when `minExposed` is 0: without it, a score with no cases, or only
  // wrong ones, would pass.
  return ValidCount(score) > 0 && score.exposedCount >= minExposed;
}

bool IsComplete(const Score& score) {
  // ScoreRuns leaves both probe counts at 0, so they weigh here only once a caller has set them.
  return score.notMadeCount == 0 && score.probesNotMade == 0 && score.probesDiffering == 0;
}

ExitStatus StatusOf(const Score& score, int minExposed) {
  // Comes first because a missing run could still change the later answers: wrongCount 2 with
  // notMadeCount 1 gives Incomplete, not WrongCase.
  if (!IsComplete(score)) return ExitStatus::Incomplete;
  if (score.wrongCount > 0) return ExitStatus::WrongCase;
  if (!MeetsMinExposed(score, minExposed)) return ExitStatus::TooFewExposed;
  return ExitStatus::Success;
}

}  // namespace locate_score
