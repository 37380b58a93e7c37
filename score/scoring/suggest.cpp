// The smallest choice of probes, by a table over the sets of implementations
// still to expose.
#include "score/scoring/suggest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace locate_score {

namespace {

constexpr std::size_t kMaskCount = std::size_t{1} << FaultyCount;

// Stands for a set no choice of the remaining probes exposes.
constexpr std::uint8_t kNever = std::numeric_limits<std::uint8_t>::max();

}  // namespace

ExposureMask ExposedMask(const Score& score) { return MaskOf(score.exposed); }

Suggestion SuggestProbes(std::span<const ExposureMask> probeExposes, ExposureMask exposed) {
  ExposureMask reachable = 0;
  for (const ExposureMask mask : probeExposes) reachable |= mask;
  reachable &= kAllFaulty;
  const auto needed = static_cast<ExposureMask>(reachable & ~exposed);
  Suggestion suggestion;
  suggestion.adds = needed;
  suggestion.unexposed = static_cast<ExposureMask>(kAllFaulty & ~(reachable | exposed));
  if (needed == 0) return suggestion;

  // Only the first probe of each set matters: a later one with the same set
  // in a choice gives way to it, and the list comes first.
  std::vector<std::size_t> firsts;
  std::vector<ExposureMask> sets;
  std::vector<bool> seen(kMaskCount, false);
  for (std::size_t i = 0; i < probeExposes.size(); ++i) {
    const auto set = static_cast<ExposureMask>(probeExposes[i] & needed);
    if (set == 0 || seen[set]) continue;
    seen[set] = true;
    firsts.push_back(i);
    sets.push_back(set);
  }
  // fewest[k][m]: the fewest of sets k and after that expose all of m.
  std::vector<std::array<std::uint8_t, kMaskCount>> fewest(sets.size() + 1);
  fewest.back().fill(kNever);
  fewest.back()[0] = 0;
  for (std::size_t k = sets.size(); k-- > 0;) {
    for (std::size_t m = 0; m < kMaskCount; ++m) {
      const std::uint8_t without = fewest[k + 1][m];
      const std::uint8_t rest = fewest[k + 1][m & ~std::size_t{sets[k]}];
      const std::uint8_t with = rest == kNever ? kNever : static_cast<std::uint8_t>(rest + 1);
      fewest[k][m] = std::min(without, with);
    }
  }
  // The earliest set that still leads to a smallest choice, then the same
  // for what is left.
  std::size_t left = needed;
  for (std::size_t k = 0; left != 0; ++k) {
    const std::uint8_t rest = fewest[k + 1][left & ~std::size_t{sets[k]}];
    if ((left & sets[k]) == 0 || rest == kNever || rest + 1 != fewest[k][left]) continue;
    suggestion.probes.push_back(firsts[k]);
    left &= ~std::size_t{sets[k]};
  }
  return suggestion;
}

}  // namespace locate_score
