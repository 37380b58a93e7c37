// The analyses of a score, over one mask of exposed implementations a case.
#include "score/scoring/analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace locate_score {

namespace {

constexpr std::size_t kMaskCount = std::size_t{1} << FaultyCount;

// The first case of each distinct set a valid case exposes, the empty set left
// out, in file order.
struct DistinctSet {
  ExposureMask mask = 0;
  std::size_t first = 0;
};

std::vector<ExposureMask> CaseMasks(const Score& score);
std::vector<DistinctSet> DistinctSets(const std::vector<ExposureMask>& masks);
// The distinct sets no other distinct set strictly holds, in file order.
std::vector<DistinctSet> LargestSets(const std::vector<DistinctSet>& sets);
std::vector<RedundantCase> Redundant(const std::vector<ExposureMask>& masks,
                                     const std::vector<DistinctSet>& largest);
std::vector<OnlyExposer> OnlyExposers(const std::vector<ExposureMask>& masks);
std::vector<std::size_t> SmallestSet(const std::vector<DistinctSet>& sets,
                                     const std::vector<DistinctSet>& largest);
std::vector<std::vector<int>> SameCases(const std::vector<DistinctSet>& sets);
bool Within(ExposureMask inner, ExposureMask outer) { return (inner & ~outer) == 0; }
ExposureMask BitOf(int impl) { return static_cast<ExposureMask>(1U << (impl - 1)); }

}  // namespace

ExposureMask MaskOf(const CaseScore& row) {
  ExposureMask mask = 0;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (row.exposes[ImplIndex(impl)]) mask |= static_cast<ExposureMask>(1U << (impl - 1));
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
  const std::vector<ExposureMask> masks = CaseMasks(score);
  const std::vector<DistinctSet> sets = DistinctSets(masks);
  const std::vector<DistinctSet> largest = LargestSets(sets);
  Analysis analysis;
  for (std::size_t i = 0; i < score.cases.size(); ++i) {
    const CaseScore& row = score.cases[i];
    if (row.verdict == CaseVerdict::Valid && masks[i] == 0) analysis.exposingNothing.push_back(i);
  }
  analysis.redundant = Redundant(masks, largest);
  analysis.onlyExposers = OnlyExposers(masks);
  analysis.smallestSet = SmallestSet(sets, largest);
  analysis.sameCases = SameCases(sets);
  return analysis;
}

namespace {

std::vector<ExposureMask> CaseMasks(const Score& score) {
  std::vector<ExposureMask> masks;
  masks.reserve(score.cases.size());
  for (const CaseScore& row : score.cases) masks.push_back(MaskOf(row));
  return masks;
}

std::vector<DistinctSet> DistinctSets(const std::vector<ExposureMask>& masks) {
  std::array<bool, kMaskCount> seen{};
  std::vector<DistinctSet> sets;
  for (std::size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == 0 || seen[masks[i]]) continue;
    seen[masks[i]] = true;
    sets.push_back({masks[i], i});
  }
  return sets;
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
// every other case lies within the first kept case that holds its set, which
// many cases look up once a distinct set.
std::vector<RedundantCase> Redundant(const std::vector<ExposureMask>& masks,
                                     const std::vector<DistinctSet>& largest) {
  const auto firstHolder = [&](ExposureMask mask) {
    return static_cast<std::uint16_t>(
        std::find_if(largest.begin(), largest.end(),
                     [&](const DistinctSet& set) { return Within(mask, set.mask); }) -
        largest.begin());  // some kept set holds every set
  };
  constexpr std::size_t kLookUpMost = 512;
  constexpr std::uint16_t kUnknownHolder = std::numeric_limits<std::uint16_t>::max();
  std::vector<std::uint16_t> holderOf(masks.size() > kLookUpMost ? kMaskCount : 0, kUnknownHolder);
  std::vector<bool> isKept(masks.size(), false);
  for (const DistinctSet& set : largest) isKept[set.first] = true;

  std::vector<RedundantCase> redundant;
  for (std::size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == 0 || isKept[i]) continue;
    std::uint16_t holder = 0;
    if (holderOf.empty()) {
      holder = firstHolder(masks[i]);
    } else {
      if (holderOf[masks[i]] == kUnknownHolder) holderOf[masks[i]] = firstHolder(masks[i]);
      holder = holderOf[masks[i]];
    }
    redundant.push_back({i, largest[holder].first});
  }
  return redundant;
}

std::vector<OnlyExposer> OnlyExposers(const std::vector<ExposureMask>& masks) {
  std::array<std::size_t, ImplCount> count{};
  std::array<std::size_t, ImplCount> first{};
  for (std::size_t i = 0; i < masks.size(); ++i) {
    for (int impl = 1; impl < ImplCount; ++impl) {
      if ((masks[i] & BitOf(impl)) == 0) continue;
      if (count[ImplIndex(impl)]++ == 0) first[ImplIndex(impl)] = i;
    }
  }
  std::vector<OnlyExposer> exposers;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (count[ImplIndex(impl)] != 1) continue;
    const std::size_t exposer = first[ImplIndex(impl)];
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
