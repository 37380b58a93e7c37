// What a test writer asks of a score beyond the figures: which cases add
// nothing, which cannot be dropped, how few suffice, and which faults the
// cases cannot tell apart.
#ifndef SCORE_SCORING_ANALYSIS_H
#define SCORE_SCORING_ANALYSIS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "score/scoring/scoring.h"

namespace locate_score {

// Bit N - 1 stands for faulty implementation N.
using ExposureMask = std::uint16_t;

// A valid case whose exposed implementations all lie in those of `within`, a
// case that is not itself redundant; dropping every redundant case together
// loses nothing.
struct RedundantCase {
  std::size_t index = 0;   // into Score::cases
  std::size_t within = 0;  // into Score::cases
  friend bool operator==(const RedundantCase&, const RedundantCase&) = default;
};

// A case that is the only one to expose each of `implementations`.
struct OnlyExposer {
  std::size_t index = 0;
  std::vector<int> implementations;  // ascending
  friend bool operator==(const OnlyExposer&, const OnlyExposer&) = default;
};

// Case indices are into Score::cases and ascending; wrong cases appear in
// none of the lists.
struct Analysis {
  // Valid cases that expose no implementation, unscored cases left out.
  std::vector<std::size_t> exposingNothing;
  // Valid cases exposing something, whose set lies inside another valid
  // case's: a larger set, or the same set in an earlier case (so of two equal
  // sets the later is redundant, the first kept).
  std::vector<RedundantCase> redundant;
  std::vector<OnlyExposer> onlyExposers;
  // The fewest valid cases that together expose every implementation the file
  // exposes; of several such sets, the first in file order (compared as
  // ascending index lists). Empty when nothing is exposed.
  std::vector<std::size_t> smallestSet;
  // Groups of two or more exposed implementations exposed by exactly the same
  // cases, each group ascending, the groups ordered by their first member.
  std::vector<std::vector<int>> sameCases;
};

// The implementations `row` exposes as a mask; 0 for a wrong case.
[[nodiscard]] ExposureMask MaskOf(const CaseScore& row);

// The implementations 1 to 13 marked in `exposes` as a mask.
[[nodiscard]] ExposureMask MaskOf(const std::array<bool, ImplCount>& exposes);

// The cases that expose implementation `impl`, ascending.
[[nodiscard]] std::vector<std::size_t> CasesExposing(const Score& score, int impl);

[[nodiscard]] Analysis Analyse(const Score& score);

}  // namespace locate_score

#endif  // SCORE_SCORING_ANALYSIS_H
