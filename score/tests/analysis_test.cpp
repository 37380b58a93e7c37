// Tests of the analyses on hand-made scores, and of the smallest set against
// a search of every subset of small random scores.
#include "score/scoring/analysis.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace locate_score {

namespace {

constexpr ExposureMask kWrong = 0xFFFF;  // stands for a wrong case in a fixture

// A score whose case i exposes the implementations of masks[i].
Score ScoreOf(const std::vector<ExposureMask>& masks) {
  Score score;
  for (const ExposureMask mask : masks) {
    CaseScore row;
    row.verdict = mask == kWrong ? CaseVerdict::Wrong : CaseVerdict::Valid;
    for (int impl = 1; impl < ImplCount && row.verdict == CaseVerdict::Valid; ++impl) {
      row.exposes[ImplIndex(impl)] = ((mask >> (impl - 1)) & 1U) != 0;
    }
    score.cases.push_back(row);
  }
  return score;
}

constexpr ExposureMask Impls(std::initializer_list<int> impls) {
  unsigned mask = 0;
  for (const int impl : impls) mask |= 1U << (impl - 1);
  return static_cast<ExposureMask>(mask);
}

struct AnalysisRow {
  const char* name;
  std::vector<ExposureMask> masks;
  std::vector<std::size_t> exposingNothing;
  std::vector<RedundantCase> redundant;
  std::vector<OnlyExposer> onlyExposers;
  std::vector<std::size_t> smallestSet;
  std::vector<std::vector<int>> sameCases;
};

TEST(Analyse, HandMadeScores) {
  const AnalysisRow rows[] = {
      {"no cases", {}, {}, {}, {}, {}, {}},
      {"equal sets: the later is redundant",
       {Impls({1, 2}), Impls({1, 2})}, {}, {{1, 0}}, {}, {0}, {{1, 2}}},
      {"nested sets lie in the largest",
       {Impls({1}), Impls({1, 2}), Impls({1, 2, 3})},
       {}, {{0, 2}, {1, 2}}, {{2, {3}}}, {2}, {}},
      {"wrong cases count for nothing",
       {kWrong, 0, Impls({5, 9}), kWrong},
       {1}, {}, {{2, {5, 9}}}, {2}, {{5, 9}}},
      // Taking the largest set first would need three cases.
      {"smallest set beats the greedy choice",
       {Impls({1, 2, 3, 4}), Impls({1, 2, 5}), Impls({3, 4, 6})},
       {}, {}, {{1, {5}}, {2, {6}}}, {1, 2}, {{1, 2}, {3, 4}}},
      {"first smallest set in file order",
       {Impls({1, 2}), Impls({1, 3}), Impls({2, 4}), Impls({3, 4})},
       {}, {}, {}, {0, 3}, {}},
      {"a redundant case lies in a kept case",
       {Impls({7}), Impls({7, 8}), Impls({7, 8}), Impls({7, 8, 13})},
       {}, {{0, 3}, {1, 3}, {2, 3}}, {{3, {13}}}, {3}, {}},
      {"implementations only the same cases expose",
       {Impls({2, 6, 11}), Impls({6, 11}), Impls({2, 4})},
       {}, {{1, 0}}, {{2, {4}}}, {0, 2}, {{6, 11}}},
  };
  for (const AnalysisRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Analysis analysis = Analyse(ScoreOf(row.masks));
    EXPECT_EQ(row.exposingNothing, analysis.exposingNothing);
    EXPECT_EQ(row.redundant, analysis.redundant);
    EXPECT_EQ(row.onlyExposers, analysis.onlyExposers);
    EXPECT_EQ(row.smallestSet, analysis.smallestSet);
    EXPECT_EQ(row.sameCases, analysis.sameCases);
  }
}

// The first smallest set in file order, found by trying every subset of the
// valid cases in order of size, then of their index lists.
std::vector<std::size_t> SmallestByEverySubset(const std::vector<ExposureMask>& masks) {
  std::vector<std::size_t> valid;
  unsigned all = 0;
  for (std::size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == kWrong) continue;
    valid.push_back(i);
    all |= masks[i];
  }
  if (all == 0) return {};
  std::vector<std::size_t> best;
  for (std::uint32_t subset = 1; subset < (1U << valid.size()); ++subset) {
    unsigned covered = 0;
    std::vector<std::size_t> picked;
    for (std::size_t bit = 0; bit < valid.size(); ++bit) {
      if (((subset >> bit) & 1U) == 0) continue;
      covered |= masks[valid[bit]];
      picked.push_back(valid[bit]);
    }
    if (covered != all) continue;
    if (best.empty() || picked.size() < best.size() || (picked.size() == best.size() && picked < best)) {
      best = picked;
    }
  }
  return best;
}

// Sets drawn from a few implementations, so that cases overlap, nest and repeat.
TEST(Analyse, SmallestSetMatchesEverySubset) {
  std::mt19937 random(20261222);
  for (int fixture = 0; fixture < 400; ++fixture) {
    const std::size_t count = random() % 13;
    const unsigned pool = random() % 2 == 0 ? 0x1FU : 0x1FFFU;
    std::vector<ExposureMask> masks;
    for (std::size_t i = 0; i < count; ++i) {
      const auto some = static_cast<unsigned>(random());
      const auto others = static_cast<unsigned>(random());
      masks.push_back(some % 8 == 0 ? kWrong : static_cast<ExposureMask>((some >> 3) & others & pool));
    }
    SCOPED_TRACE("fixture " + std::to_string(fixture));
    const Analysis analysis = Analyse(ScoreOf(masks));
    const std::vector<std::size_t> expected = SmallestByEverySubset(masks);
    ASSERT_EQ(expected, analysis.smallestSet);

    // Dropping every redundant case together keeps all that is exposed.
    unsigned all = 0;
    unsigned kept = 0;
    std::vector<bool> redundant(masks.size(), false);
    for (const RedundantCase& r : analysis.redundant) {
      redundant[r.index] = true;
      ASSERT_EQ(0U, masks[r.index] & ~masks[r.within]) << r.index << " not within " << r.within;
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
      if (masks[i] == kWrong) continue;
      all |= masks[i];
      if (!redundant[i]) kept |= masks[i];
    }
    ASSERT_EQ(all, kept);
  }
}

}  // namespace

}  // namespace locate_score
