// The cases to add to a suite: the fewest probes that together expose every
// implementation some probe exposes and the suite does not.
#ifndef SCORE_SCORING_SUGGEST_H
#define SCORE_SCORING_SUGGEST_H

#include <cstddef>
#include <span>
#include <vector>

#include "score/scoring/analysis.h"
#include "score/scoring/scoring.h"

namespace locate_score {

// Every faulty implementation's bit.
inline constexpr ExposureMask kAllFaulty = static_cast<ExposureMask>((1U << FaultyCount) - 1);

struct Suggestion {
  // Ascending indices into the probes. Of several smallest choices, the first
  // as ascending lists of indices compare, so the same probes always give the
  // same cases.
  std::vector<std::size_t> probes;
  // What the chosen probes expose that the suite does not.
  ExposureMask adds = 0;
  // What neither the suite nor any probe exposes.
  ExposureMask unexposed = 0;
};

// The implementations the valid cases of `score` expose.
[[nodiscard]] ExposureMask ExposedMask(const Score& score);

// The fewest of the probes, whose exposures are `probeExposes`, that expose
// together everything any of them exposes beyond `exposed`; found exactly.
[[nodiscard]] Suggestion SuggestProbes(std::span<const ExposureMask> probeExposes, ExposureMask exposed);

}  // namespace locate_score

#endif  // SCORE_SCORING_SUGGEST_H
