// Scoring: which cases are wrong and which implementations each valid case
// exposes, as plain data for any report.
#ifndef SCORE_SCORING_SCORING_H
#define SCORE_SCORING_SCORING_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "locator/locator.h"
#include "score/cases/case_file.h"
#include "score/run/run_result.h"
#include "score/scoring/verdicts.h"

namespace locate_score {

// Faulty implementations are 1 to FaultyCount.
inline constexpr int FaultyCount = ImplCount - 1;

// Some of implementations 0 to 13, a bit each: set[N] tells whether
// implementation N is among them.
class ImplSet {
 public:
  [[nodiscard]] bool operator[](std::size_t impl) const { return ((bits_ >> impl) & 1U) != 0; }
  void Set(std::size_t impl, bool in) {
    const auto bit = static_cast<std::uint16_t>(1U << impl);
    bits_ = static_cast<std::uint16_t>(in ? bits_ | bit : bits_ & ~bit);
  }
  // Bit N for implementation N.
  [[nodiscard]] std::uint16_t Bits() const { return bits_; }
  [[nodiscard]] bool operator==(const ImplSet&) const = default;

 private:
  std::uint16_t bits_ = 0;
};

// One case's row of the matrix. A run that was not made (not started)
// exposes nothing and makes nothing wrong.
struct CaseScore {
  CaseVerdict verdict = CaseVerdict::Valid;
  // exposes[N]: implementation N gave another answer than expected or did not
  // exit with status 0. exposes[0] is always false, and so is every member
  // in a case not valid.
  ImplSet exposes;
};

struct Score {
  std::vector<CaseScore> cases;            // in the order of the cases
  std::array<bool, ImplCount> exposed{};   // by at least one case; [0] always false
  int exposedCount = 0;                    // of 1 to FaultyCount
  std::size_t wrongCount = 0;
  // Runs not made that the score needed (those of a wrong case are not): when
  // any, the score is incomplete, counting only the runs that were made.
  std::size_t notMadeCount = 0;
  // Probes with runs the map needed that were not made, and, of parts merged,
  // probes on which the parts differ: when any, the map is incomplete.
  std::size_t probesNotMade = 0;
  std::size_t probesDiffering = 0;
};

// Scores the runs of `cases` (runs[i] belongs to cases[i]).
[[nodiscard]] Score ScoreRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs);

// The cases that are not wrong, unscored ones included.
[[nodiscard]] std::size_t ValidCount(const Score& score);

// Whether valid cases expose at least `minExposed` implementations, so that
// survivors are no failure.
[[nodiscard]] bool MeetsMinExposed(const Score& score, int minExposed);

// The implementations no case exposes, ascending: the surviving of the
// reports, which take in the tolerated and the undecided.
[[nodiscard]] std::vector<int> Surviving(const Score& score);

// Whether every run the score and the map needed was made, and no parts
// merged differ on a probe.
[[nodiscard]] bool IsComplete(const Score& score);

// The exit status for a score: Incomplete (!IsComplete), over WrongCase, over
// TooFewExposed (fewer than `minExposed` implementations exposed or no case
// at all), over Success.
[[nodiscard]] ExitStatus StatusOf(const Score& score, int minExposed);

}  // namespace locate_score

#endif  // SCORE_SCORING_SCORING_H
