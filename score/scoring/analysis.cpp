// The analyses of a score, over one mask of exposed implementations a case.
#include "score/scoring/analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

constexpr std::size_t kMaskCount = std::size_t{1} << FaultyCount;

// The first case of each distinct set a valid case exposes, the empty set left
// out, in file order.
struct DistinctSet {
  ExposureMask mask = 0;
  std::size_t first = 0;
};

// The cases are passed over in blocks side by side, each block's findings
// joined to the earlier blocks' in order.
constexpr std::size_t kCasesABlock = std::size_t{1} << 16;

// What one pass over the cases finds: each case's mask, the valid cases
// exposing nothing, the distinct sets, and how many cases expose each
// implementation, with the first of them.
struct CasePass {
  std::vector<ExposureMask> masks;
  std::vector<std::size_t> exposingNothing;
  std::vector<DistinctSet> sets;
  std::array<std::size_t, ImplCount> count{};
  std::array<std::size_t, ImplCount> first{};
};

CasePass PassOverCases(const Score& score);
void PassOverBlock(const Score& score, std::size_t begin, std::size_t end, CasePass& block,
                   std::vector<ExposureMask>& masks);
void CountExposed(ExposureMask mask, std::size_t i, CasePass& pass);
void JoinBlock(const CasePass& block, std::array<bool, kMaskCount>& seen, CasePass& all);
// The distinct sets no other distinct set strictly holds, in file order.
std::vector<DistinctSet> LargestSets(const std::vector<DistinctSet>& sets);
std::vector<RedundantCase> Redundant(const std::vector<ExposureMask>& masks, const std::vector<DistinctSet>& sets,
                                     const std::vector<DistinctSet>& largest);
std::vector<OnlyExposer> OnlyExposers(const CasePass& pass);
std::vector<std::size_t> SmallestSet(const std::vector<DistinctSet>& sets,
                                     const std::vector<DistinctSet>& largest);
std::vector<std::vector<int>> SameCases(const std::vector<DistinctSet>& sets);
bool Within(ExposureMask inner, ExposureMask outer) { return (inner & ~outer) == 0; }
ExposureMask BitOf(int impl) { return static_cast<ExposureMask>(1U << (impl - 1)); }

}  // namespace

ExposureMask MaskOf(const CaseScore& row) { return static_cast<ExposureMask>(row.exposes.Bits() >> 1U); }

ExposureMask MaskOf(const std::array<bool, ImplCount>& exposes) {
  ExposureMask mask = 0;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (exposes[ImplIndex(impl)]) mask |= BitOf(impl);
  }
  return mask;
}

std::vector<std::size_t> CasesExposing(const Score& score, int impl) {
  std::vector<std::size_t> cases;
  for (std::size_t i = 0; i < score.cases.size(); ++i) {
    if (score.cases[i].exposes[ImplIndex(impl)]) cases.push_back(i);
  }
  return cases;
}

Analysis Analyse(const Score& score) {
  CasePass pass = PassOverCases(score);
  const std::vector<DistinctSet> largest = LargestSets(pass.sets);
  Analysis analysis;
  analysis.exposingNothing = std::move(pass.exposingNothing);
  analysis.redundant = Redundant(pass.masks, pass.sets, largest);
  analysis.onlyExposers = OnlyExposers(pass);
  analysis.smallestSet = SmallestSet(pass.sets, largest);
  analysis.sameCases = SameCases(pass.sets);
  return analysis;
}

namespace {

// Each block's findings in its own CasePass, whose masks are written into
// the whole's; then joined in block order, so that a set first met in an
// earlier block keeps that case.
CasePass PassOverCases(const Score& score) {
  const std::size_t cases = score.cases.size();
  CasePass all;
  all.masks.resize(cases);
  std::vector<CasePass> blocks(BlockCount(cases, kCasesABlock));
  RunBlocksSideBySide(cases, kCasesABlock, [&](std::size_t k, std::size_t begin, std::size_t end) {
    PassOverBlock(score, begin, end, blocks[k], all.masks);
  });
  std::array<bool, kMaskCount> seen{};
  for (const CasePass& block : blocks) JoinBlock(block, seen, all);
  return all;
}

// The findings of cases `begin` to `end` in `block`, their masks in `masks`.
void PassOverBlock(const Score& score, std::size_t begin, std::size_t end, CasePass& block,
                   std::vector<ExposureMask>& masks) {
  std::array<bool, kMaskCount> seen{};
  for (std::size_t i = begin; i < end; ++i) {
    const CaseScore& row = score.cases[i];
    const ExposureMask mask = MaskOf(row);
    masks[i] = mask;
    if (mask == 0) {
      if (row.verdict == CaseVerdict::Valid) block.exposingNothing.push_back(i);
      continue;
    }
    if (!seen[mask]) {
      seen[mask] = true;
      block.sets.push_back({mask, i});
    }
    CountExposed(mask, i, block);
  }
}

// Case `i` counted for each implementation of its `mask`, the first for one kept.
void CountExposed(ExposureMask mask, std::size_t i, CasePass& pass) {
  for (int impl = 1; impl < ImplCount; ++impl) {
    if ((mask & BitOf(impl)) == 0) continue;
    if (pass.count[ImplIndex(impl)]++ == 0) pass.first[ImplIndex(impl)] = i;
  }
}

// A block's findings added to the earlier blocks' in `all`; `seen` holds the
// masks of the sets already there.
void JoinBlock(const CasePass& block, std::array<bool, kMaskCount>& seen, CasePass& all) {
  all.exposingNothing.insert(all.exposingNothing.end(), block.exposingNothing.begin(), block.exposingNothing.end());
  for (const DistinctSet& set : block.sets) {
    if (seen[set.mask]) continue;
    seen[set.mask] = true;
    all.sets.push_back(set);
  }
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (all.count[impl] == 0) all.first[impl] = block.first[impl];
    all.count[impl] += block.count[impl];
  }
}

// Few sets are compared pair by pair; many through a table of every mask that
// some set holds, filled from the largest masks down so that each mask with
// one more implementation is already done.
std::vector<DistinctSet> LargestSets(const std::vector<DistinctSet>& sets) {
  std::vector<DistinctSet> largest;
  constexpr std::size_t kPairwiseMost = 256;
  if (sets.size() <= kPairwiseMost) {
    for (const DistinctSet& set : sets) {
      const bool held = std::any_of(sets.begin(), sets.end(), [&](const DistinctSet& other) {
        return other.mask != set.mask && Within(set.mask, other.mask);
      });
      if (!held) largest.push_back(set);
    }
    return largest;
  }
  std::array<bool, kMaskCount> held{};
  for (const DistinctSet& set : sets) held[set.mask] = true;
  for (std::size_t m = kMaskCount; m-- > 0;) {
    for (int bit = 0; bit < FaultyCount && !held[m]; ++bit) {
      const std::size_t larger = m | (std::size_t{1} << bit);
      held[m] = larger != m && held[larger];
    }
  }
  for (const DistinctSet& set : sets) {
    bool larger = false;
    for (int bit = 0; bit < FaultyCount && !larger; ++bit) {
      const auto grown = static_cast<ExposureMask>(set.mask | (1U << bit));
      larger = grown != set.mask && held[grown];
    }
    if (!larger) largest.push_back(set);
  }
  return largest;
}

// A case is kept when it is the first with its set and no set is larger;
// every other case lies within the first kept case that holds its set, looked
// up once a distinct set. A largest set's first holder is itself, so a case
// is kept when it is its holder.
std::vector<RedundantCase> Redundant(const std::vector<ExposureMask>& masks, const std::vector<DistinctSet>& sets,
                                     const std::vector<DistinctSet>& largest) {
  // holderOf[mask]: the holder's place in `largest`, of fewer than 2^13 sets.
  std::vector<std::uint16_t> holderOf(sets.empty() ? 0 : kMaskCount);
  for (const DistinctSet& set : sets) {
    holderOf[set.mask] = static_cast<std::uint16_t>(
        std::find_if(largest.begin(), largest.end(),
                     [&](const DistinctSet& kept) { return Within(set.mask, kept.mask); }) -
        largest.begin());  // some kept set holds every set
  }
  const auto withinOf = [&](std::size_t i) { return largest[holderOf[masks[i]]].first; };
  const auto isRedundant = [&](std::size_t i) { return masks[i] != 0 && withinOf(i) != i; };
  // Most cases of a large file are redundant: each block counts its own, then
  // writes them at its place in the one list.
  std::vector<std::size_t> starts(BlockCount(masks.size(), kCasesABlock) + 1);
  RunBlocksSideBySide(masks.size(), kCasesABlock, [&](std::size_t k, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) starts[k + 1] += isRedundant(i);
  });
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<RedundantCase> redundant(starts.back());
  RunBlocksSideBySide(masks.size(), kCasesABlock, [&](std::size_t k, std::size_t begin, std::size_t end) {
    std::size_t at = starts[k];
    for (std::size_t i = begin; i < end; ++i) {
      if (isRedundant(i)) redundant[at++] = {i, withinOf(i)};
    }
  });
  return redundant;
}

std::vector<OnlyExposer> OnlyExposers(const CasePass& pass) {
  std::vector<OnlyExposer> exposers;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (pass.count[ImplIndex(impl)] != 1) continue;
    const std::size_t exposer = pass.first[ImplIndex(impl)];
    const auto known = std::find_if(exposers.begin(), exposers.end(),
                                    [&](const OnlyExposer& e) { return e.index == exposer; });
    if (known != exposers.end()) {
      known->implementations.push_back(impl);
    } else {
      exposers.push_back({exposer, {impl}});
    }
  }
  std::sort(exposers.begin(), exposers.end(),
            [](const OnlyExposer& a, const OnlyExposer& b) { return a.index < b.index; });
  return exposers;
}

// The fewest sets of `largest` that hold every implementation of `left`,
// remembered in `fewest` (kUnknown until found). Some set must hold the
// lowest implementation left, so only those are tried; a largest set never
// needs more than a set it holds.
constexpr std::uint8_t kUnknown = std::numeric_limits<std::uint8_t>::max();

std::uint8_t FewestToCover(ExposureMask left, const std::vector<DistinctSet>& largest,
                           std::vector<std::uint8_t>& fewest) {
  if (left == 0) return 0;
  std::uint8_t& known = fewest[left];
  if (known != kUnknown) return known;
  const ExposureMask lowest = BitOf(std::countr_zero(left) + 1);
  std::uint8_t best = kUnknown;
  for (const DistinctSet& set : largest) {
    if ((set.mask & lowest) == 0) continue;
    const auto rest = static_cast<ExposureMask>(left & ~set.mask);
    best = std::min(best, static_cast<std::uint8_t>(FewestToCover(rest, largest, fewest) + 1));
  }
  known = best;
  return best;
}

// The choice takes, step by step, the first case in file order that keeps
// the count of sets still needed least.
std::vector<std::size_t> SmallestSet(const std::vector<DistinctSet>& sets,
                                     const std::vector<DistinctSet>& largest) {
  ExposureMask all = 0;
  for (const DistinctSet& set : sets) all |= set.mask;
  if (all == 0) return {};
  std::vector<std::uint8_t> fewest(kMaskCount, kUnknown);
  std::vector<std::size_t> chosen;
  for (ExposureMask covered = 0; covered != all;) {
    const std::uint8_t need = FewestToCover(static_cast<ExposureMask>(all & ~covered), largest, fewest);
    for (const DistinctSet& set : sets) {
      const auto next = static_cast<ExposureMask>(covered | set.mask);
      if (next == covered) continue;
      if (FewestToCover(static_cast<ExposureMask>(all & ~next), largest, fewest) == need - 1) {
        chosen.push_back(set.first);
        covered = next;
        break;
      }
    }
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// Two implementations are exposed by the same cases when every distinct set
// holds both or neither, since a case's column depends on its set alone.
std::vector<std::vector<int>> SameCases(const std::vector<DistinctSet>& sets) {
  std::vector<std::vector<int>> groups;
  std::array<bool, ImplCount> grouped{};
  const auto sameColumn = [&](int a, int b) {
    return std::all_of(sets.begin(), sets.end(), [&](const DistinctSet& set) {
      return ((set.mask & BitOf(a)) == 0) == ((set.mask & BitOf(b)) == 0);
    });
  };
  ExposureMask all = 0;
  for (const DistinctSet& set : sets) all |= set.mask;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (grouped[ImplIndex(impl)] || (all & BitOf(impl)) == 0) continue;
    std::vector<int> group = {impl};
    for (int other = impl + 1; other < ImplCount; ++other) {
      if (grouped[ImplIndex(other)] || !sameColumn(impl, other)) continue;
      grouped[ImplIndex(other)] = true;
      group.push_back(other);
    }
    if (group.size() > 1) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

}  // namespace locate_score
