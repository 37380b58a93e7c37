// Tests of the analyses on hand-made scores, of the smallest set against a
// search of every subset of small random scores, and of every analysis
// against plain searches on random scores of up to 800 cases and on long
// scores holding such cases far apart.
#include "score/scoring/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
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
      row.exposes.Set(ImplIndex(impl), ((mask >> (impl - 1)) & 1U) != 0);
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

// What the analyses say, worked out the plain way from each case's set: every
// pair of cases compared, and the fewest cases still needed counted for every
// mask of implementations.
struct PlainAnalysis {
  explicit PlainAnalysis(std::vector<ExposureMask> masks) : masks_(std::move(masks)) {
    for (int impl = 1; impl < ImplCount; ++impl) {
      for (std::size_t i = 0; i < masks_.size(); ++i) {
        if (((Set(i) >> (impl - 1)) & 1U) != 0) columns_[ImplIndex(impl)].push_back(i);
      }
    }
  }

  [[nodiscard]] bool Valid(std::size_t i) const { return masks_[i] != kWrong; }
  [[nodiscard]] unsigned Set(std::size_t i) const { return Valid(i) ? masks_[i] : 0U; }

  [[nodiscard]] std::vector<std::size_t> ExposingNothing() const {
    std::vector<std::size_t> cases;
    for (std::size_t i = 0; i < masks_.size(); ++i) {
      if (Valid(i) && Set(i) == 0) cases.push_back(i);
    }
    return cases;
  }

  [[nodiscard]] bool IsRedundant(std::size_t i) const {
    if (Set(i) == 0) return false;
    for (std::size_t j = 0; j < masks_.size(); ++j) {
      const bool within = (Set(i) & ~Set(j)) == 0;
      if (j != i && within && (Set(i) != Set(j) || j < i)) return true;
    }
    return false;
  }

  [[nodiscard]] std::vector<RedundantCase> Redundant() const {
    std::vector<bool> isRedundant;
    for (std::size_t i = 0; i < masks_.size(); ++i) isRedundant.push_back(IsRedundant(i));
    std::vector<RedundantCase> redundant;
    for (std::size_t i = 0; i < masks_.size(); ++i) {
      if (!isRedundant[i]) continue;
      for (std::size_t j = 0; j < masks_.size(); ++j) {
        if (Set(j) != 0 && !isRedundant[j] && (Set(i) & ~Set(j)) == 0) {
          redundant.push_back({i, j});
          break;
        }
      }
    }
    return redundant;
  }

  [[nodiscard]] std::vector<OnlyExposer> OnlyExposers() const {
    std::vector<OnlyExposer> exposers;
    for (std::size_t i = 0; i < masks_.size(); ++i) {
      OnlyExposer exposer{i, {}};
      for (int impl = 1; impl < ImplCount; ++impl) {
        if (Column(impl) == std::vector<std::size_t>{i}) exposer.implementations.push_back(impl);
      }
      if (!exposer.implementations.empty()) exposers.push_back(exposer);
    }
    return exposers;
  }

  [[nodiscard]] std::vector<std::vector<int>> SameCases() const {
    std::vector<std::vector<int>> groups;
    std::vector<bool> grouped(ImplCount, false);
    for (int impl = 1; impl < ImplCount; ++impl) {
      if (grouped[ImplIndex(impl)] || Column(impl).empty()) continue;
      std::vector<int> group = {impl};
      for (int other = impl + 1; other < ImplCount; ++other) {
        if (Column(other) != Column(impl)) continue;
        grouped[ImplIndex(other)] = true;
        group.push_back(other);
      }
      if (group.size() > 1) groups.push_back(group);
    }
    return groups;
  }

  // need[m]: the fewest cases that add what m lacks of all that is exposed;
  // then, from nothing covered, the first case in file order that leaves one
  // fewer needed, the picks sorted.
  [[nodiscard]] std::vector<std::size_t> SmallestSet() const {
    unsigned all = 0;
    for (std::size_t i = 0; i < masks_.size(); ++i) all |= Set(i);
    if (all == 0) return {};
    constexpr int kFar = 1000;
    std::vector<int> need(std::size_t{1} << FaultyCount, kFar);
    need[all] = 0;
    for (unsigned m = all; m-- > 0;) {
      if ((m & ~all) != 0) continue;
      for (std::size_t i = 0; i < masks_.size(); ++i) {
        const unsigned next = m | Set(i);
        if (next != m) need[m] = std::min(need[m], need[next] + 1);
      }
    }
    std::vector<std::size_t> chosen;
    for (unsigned covered = 0; covered != all;) {
      for (std::size_t i = 0; i < masks_.size(); ++i) {
        const unsigned next = covered | Set(i);
        if (next != covered && need[next] == need[covered] - 1) {
          chosen.push_back(i);
          covered = next;
          break;
        }
      }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
  }

 private:
  // The cases exposing implementation `impl`.
  [[nodiscard]] const std::vector<std::size_t>& Column(int impl) const {
    return columns_[ImplIndex(impl)];
  }

  std::vector<ExposureMask> masks_;
  std::array<std::vector<std::size_t>, ImplCount> columns_;
};

// Each score draws its cases from a few sets of its own (so that sets repeat,
// nest and tie for the smallest set) or from every set (so that there are
// hundreds of distinct ones), with wrong cases and cases exposing nothing.
TEST(Analyse, MatchesPlainSearchesOnRandomScores) {
  std::mt19937 random(1222);
  constexpr unsigned kEvery = (1U << FaultyCount) - 1;
  for (int fixture = 0; fixture < 200; ++fixture) {
    const std::size_t sizes[] = {3, 12, 50, 300, 800};
    const std::size_t count = 1 + random() % sizes[fixture % 5];
    const bool fromEvery = fixture % 5 >= 3 && random() % 2 == 0;
    std::vector<ExposureMask> palette(2 + random() % 12);
    for (ExposureMask& set : palette) {
      const auto some = static_cast<unsigned>(random());
      set = static_cast<ExposureMask>(some & static_cast<unsigned>(random()) & kEvery);
    }
    std::vector<ExposureMask> masks;
    for (std::size_t i = 0; i < count; ++i) {
      const auto draw = static_cast<unsigned>(random());
      if (draw % 16 == 0) {
        masks.push_back(draw % 32 == 0 ? kWrong : ExposureMask{0});
      } else {
        masks.push_back(fromEvery ? static_cast<ExposureMask>((draw >> 4) & kEvery)
                                  : palette[(draw >> 4) % palette.size()]);
      }
    }
    SCOPED_TRACE("fixture " + std::to_string(fixture) + ", " + std::to_string(count) + " cases");
    const PlainAnalysis plain(masks);
    const Analysis analysis = Analyse(ScoreOf(masks));
    ASSERT_EQ(plain.ExposingNothing(), analysis.exposingNothing);
    ASSERT_EQ(plain.Redundant(), analysis.redundant);
    ASSERT_EQ(plain.OnlyExposers(), analysis.onlyExposers);
    ASSERT_EQ(plain.SameCases(), analysis.sameCases);
    ASSERT_EQ(plain.SmallestSet(), analysis.smallestSet);
  }
}

// A long score holding a short one's cases far apart, among cases that are
// wrong or expose nothing, answers as the short one does, its case numbers
// moved. Some cases sit either side of each multiple of 2^16, where a long
// pass over the cases is cut, and the short score's sets repeat on both sides.
TEST(Analyse, LongScoresAnswerAsTheirCasesSpreadOut) {
  std::mt19937 random(2212);
  constexpr std::size_t kCut = std::size_t{1} << 16;
  for (int fixture = 0; fixture < 12; ++fixture) {
    const std::size_t total = 4 * kCut + 1 + random() % kCut;
    std::vector<std::size_t> places;
    for (std::size_t cut = kCut; cut < total; cut += kCut) places.insert(places.end(), {cut - 1, cut});
    // Few cases leave implementations that one case alone exposes.
    const std::size_t most = fixture % 3 == 1 ? 6 : 300;
    for (std::size_t extra = 1 + random() % most; extra-- > 0;) places.push_back(random() % total);
    if (fixture % 3 == 0) places.insert(places.end(), {0, total - 1});
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());

    std::vector<ExposureMask> palette(2 + random() % 10);
    for (ExposureMask& set : palette) {
      const auto some = static_cast<unsigned>(random());
      set = static_cast<ExposureMask>(some & static_cast<unsigned>(random()) & ((1U << FaultyCount) - 1));
    }
    std::vector<ExposureMask> few;
    for (std::size_t k = 0; k < places.size(); ++k) {
      const auto draw = static_cast<unsigned>(random());
      few.push_back(draw % 16 == 0 ? kWrong : draw % 16 == 1 ? ExposureMask{0} : palette[(draw >> 4) % palette.size()]);
    }
    const ExposureMask filler = fixture % 2 == 0 ? kWrong : ExposureMask{0};
    std::vector<ExposureMask> many(total, filler);
    for (std::size_t k = 0; k < places.size(); ++k) many[places[k]] = few[k];

    SCOPED_TRACE("fixture " + std::to_string(fixture) + ", " + std::to_string(places.size()) + " of " +
                 std::to_string(total) + " cases");
    const PlainAnalysis plain(few);
    const Analysis analysis = Analyse(ScoreOf(many));
    std::vector<std::size_t> exposingNothing;
    for (std::size_t i = 0; i < total; ++i) {
      if (many[i] == 0) exposingNothing.push_back(i);
    }
    std::vector<RedundantCase> redundant = plain.Redundant();
    for (RedundantCase& r : redundant) r = {places[r.index], places[r.within]};
    std::vector<OnlyExposer> onlyExposers = plain.OnlyExposers();
    for (OnlyExposer& e : onlyExposers) e.index = places[e.index];
    std::vector<std::size_t> smallestSet = plain.SmallestSet();
    for (std::size_t& i : smallestSet) i = places[i];
    ASSERT_EQ(exposingNothing, analysis.exposingNothing);
    ASSERT_EQ(redundant, analysis.redundant);
    ASSERT_EQ(onlyExposers, analysis.onlyExposers);
    ASSERT_EQ(plain.SameCases(), analysis.sameCases);
    ASSERT_EQ(smallestSet, analysis.smallestSet);
  }
}

}  // namespace

}  // namespace locate_score
