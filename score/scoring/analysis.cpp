// The analyses of a score, over one mask of exposed implementations a case.
#include "score/scoring/analysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

// has[m]: some distinct set holds every implementation of m (a superset, m
// itself included).
using SupersetTable = std::array<bool, kMaskCount>;

std::vector<ExposureMask> CaseMasks(const Score& score);
std::vector<DistinctSet> DistinctSets(const std::vector<ExposureMask>& masks);
SupersetTable Supersets(const std::vector<DistinctSet>& sets);
bool HasLargerSet(ExposureMask mask, const SupersetTable& supersets);
std::vector<RedundantCase> Redundant(const std::vector<ExposureMask>& masks,
                                     const std::vector<DistinctSet>& sets,
                                     const SupersetTable& supersets);
std::vector<OnlyExposer> OnlyExposers(const Score& score);
std::vector<std::size_t> SmallestSet(const std::vector<DistinctSet>& sets,
                                     const SupersetTable& supersets);
std::vector<std::vector<int>> SameCases(const Score& score);
bool Within(ExposureMask inner, ExposureMask outer) { return (inner & ~outer) == 0; }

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
  const SupersetTable supersets = Supersets(sets);
  Analysis analysis;
  for (std::size_t i = 0; i < score.cases.size(); ++i) {
    const CaseScore& row = score.cases[i];
    if (row.verdict == CaseVerdict::Valid && masks[i] == 0) analysis.exposingNothing.push_back(i);
  }
  analysis.redundant = Redundant(masks, sets, supersets);
  analysis.onlyExposers = OnlyExposers(score);
  analysis.smallestSet = SmallestSet(sets, supersets);
  analysis.sameCases = SameCases(score);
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

// From the largest masks down, so that each mask with one more implementation
// is already done.
SupersetTable Supersets(const std::vector<DistinctSet>& sets) {
  SupersetTable has{};
  for (const DistinctSet& set : sets) has[set.mask] = true;
  for (std::size_t m = kMaskCount; m-- > 0;) {
    for (int bit = 0; bit < FaultyCount && !has[m]; ++bit) {
      const std::size_t larger = m | (std::size_t{1} << bit);
      has[m] = larger != m && has[larger];
    }
  }
  return has;
}

bool HasLargerSet(ExposureMask mask, const SupersetTable& supersets) {
  for (int bit = 0; bit < FaultyCount; ++bit) {
    const auto larger = static_cast<ExposureMask>(mask | (1U << bit));
    if (larger != mask && supersets[larger]) return true;
  }
  return false;
}

// A case is kept when it is the first with its set and no set is larger;
// every other case lies within the first kept case that holds its set.
std::vector<RedundantCase> Redundant(const std::vector<ExposureMask>& masks,
                                     const std::vector<DistinctSet>& sets,
                                     const SupersetTable& supersets) {
  std::vector<DistinctSet> kept;
  std::copy_if(sets.begin(), sets.end(), std::back_inserter(kept),
               [&](const DistinctSet& set) { return !HasLargerSet(set.mask, supersets); });
  std::vector<bool> isKept(masks.size(), false);
  for (const DistinctSet& set : kept) isKept[set.first] = true;

  std::vector<RedundantCase> redundant;
  for (std::size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == 0 || isKept[i]) continue;
    const auto holder = std::find_if(kept.begin(), kept.end(), [&](const DistinctSet& set) {
      return Within(masks[i], set.mask);
    });
    redundant.push_back({i, holder->first});  // some kept set holds every set
  }
  return redundant;
}

std::vector<OnlyExposer> OnlyExposers(const Score& score) {
  std::vector<OnlyExposer> exposers;
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::vector<std::size_t> cases = CasesExposing(score, impl);
    if (cases.size() != 1) continue;
    const std::size_t exposer = cases.front();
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

// need[m]: the fewest more sets that complete the covered implementations m
// to all that are exposed. Only sets with no larger set are tried there, since
// a larger set never needs more; the choice then takes, step by step, the
// first case in file order that keeps the count least, which yields the first
// smallest set in file order.
std::vector<std::size_t> SmallestSet(const std::vector<DistinctSet>& sets,
                                     const SupersetTable& supersets) {
  ExposureMask all = 0;
  for (const DistinctSet& set : sets) all |= set.mask;
  if (all == 0) return {};
  std::vector<ExposureMask> largest;
  for (const DistinctSet& set : sets) {
    if (!HasLargerSet(set.mask, supersets)) largest.push_back(set.mask);
  }

  constexpr int kUnreached = std::numeric_limits<int>::max();
  std::vector<int> need(kMaskCount, kUnreached);
  need[all] = 0;
  // The parts of `all` from the largest down: m | set exceeds m once it adds.
  for (auto m = static_cast<ExposureMask>((all - 1) & all);; m = static_cast<ExposureMask>((m - 1) & all)) {
    for (const ExposureMask set : largest) {
      const auto covered = static_cast<ExposureMask>(m | set);
      if (covered != m && need[covered] != kUnreached) need[m] = std::min(need[m], need[covered] + 1);
    }
    if (m == 0) break;
  }

  std::vector<std::size_t> chosen;
  for (ExposureMask covered = 0; covered != all;) {
    for (const DistinctSet& set : sets) {
      const auto next = static_cast<ExposureMask>(covered | set.mask);
      if (next != covered && need[next] == need[covered] - 1) {
        chosen.push_back(set.first);
        covered = next;
        break;
      }
    }
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::vector<std::vector<int>> SameCases(const Score& score) {
  std::array<std::vector<std::size_t>, ImplCount> byImpl;
  for (int impl = 1; impl < ImplCount; ++impl) {
    byImpl[ImplIndex(impl)] = CasesExposing(score, impl);
  }

  std::vector<std::vector<int>> groups;
  std::array<bool, ImplCount> grouped{};
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (grouped[impl] || byImpl[impl].empty()) continue;
    std::vector<int> group = {static_cast<int>(impl)};
    for (std::size_t other = impl + 1; other < ImplCount; ++other) {
      if (byImpl[other] != byImpl[impl]) continue;
      grouped[other] = true;
      group.push_back(static_cast<int>(other));
    }
    if (group.size() > 1) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

}  // namespace locate_score
