// The map of regions: where the reference places an input, the probes, what
// they expose, and the map in the reports of the built locate-score.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "locator/locator.h"
#include "score/cases/case_file.h"
#include "score/run/in_process_pool.h"
#include "score/run/input_reader.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"
#include "score/tests/score_run.h"
#include "score/workflows/plan.h"
#include "tests/support/temp_dir.h"

namespace locate_score {

namespace {

using locate_point::LocateInput;
using locate_point::Position;
using Json = nlohmann::json;

// The ends of the 32-bit range. The region cases put edges exactly on them or past them, where
// left + width or top + height wraps round to the other end.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One row for RegionOf: the numbers are given already read, so a failed read is set by hand
// through the last field of the input and no text is parsed.
struct RegionCase {
  const char* name = "";
  LocateInput input;  // left, top, width, height, x, y, readFailed
  Region expected = Region::Inside;
};

// Far edges belong to the rectangle: with left 0 and width 10, x = 10 is the right edge and x = 11
// is outside. A point on the line of an edge but beyond its end is outside on one side only, so
// (0, -7) is above and not above left. For the lowest rectangle, kMin + kMax is -1, which makes
// (-1, -1) its far corner with no wrap. The last rows fix the order of refusals: a failed read
// first, then the width, then the height.
const RegionCase kRegionCases[] = {
    {"top-left corner", {0, 0, 10, 5, 0, 0, false}, Region::TopLeft},
    {"top edge", {0, 0, 10, 5, 3, 0, false}, Region::Top},
    {"top-right corner", {0, 0, 10, 5, 10, 0, false}, Region::TopRight},
    {"left edge", {0, 0, 10, 5, 0, 2, false}, Region::Left},
    {"inside", {0, 0, 10, 5, 3, 2, false}, Region::Inside},
    {"right edge", {0, 0, 10, 5, 10, 4, false}, Region::Right},
    {"bottom-left corner", {0, 0, 10, 5, 0, 5, false}, Region::BottomLeft},
    {"bottom edge", {0, 0, 10, 5, 9, 5, false}, Region::Bottom},
    {"bottom-right corner", {0, 0, 10, 5, 10, 5, false}, Region::BottomRight},
    {"above and left", {0, 0, 10, 5, -1, -1, false}, Region::OutsideAboveLeft},
    {"above", {0, 0, 10, 5, 3, -1, false}, Region::OutsideAbove},
    {"above on the left edge's line", {0, 0, 10, 5, 0, -7, false}, Region::OutsideAbove},
    {"above and right", {0, 0, 10, 5, 11, -1, false}, Region::OutsideAboveRight},
    {"left", {0, 0, 10, 5, -1, 2, false}, Region::OutsideLeft},
    {"left on the top edge's line", {0, 0, 10, 5, -1, 0, false}, Region::OutsideLeft},
    {"right", {0, 0, 10, 5, 11, 2, false}, Region::OutsideRight},
    {"right on the bottom edge's line", {0, 0, 10, 5, 12, 5, false}, Region::OutsideRight},
    {"below and left", {0, 0, 10, 5, -1, 6, false}, Region::OutsideBelowLeft},
    {"below", {0, 0, 10, 5, 10, 6, false}, Region::OutsideBelow},
    {"below and right", {0, 0, 10, 5, 11, 6, false}, Region::OutsideBelowRight},
    {"negative coordinates inside", {-20, -10, 7, 3, -15, -9, false}, Region::Inside},
    {"a one by one square's far corner", {5, 5, 1, 1, 6, 6, false}, Region::BottomRight},
    {"edges at the top of the range", {kMax - 1, kMax - 1, 1, 1, kMax, kMax - 1, false}, Region::TopRight},
    {"the whole lower range's far corner", {kMin, kMin, kMax, kMax, -1, -1, false}, Region::BottomRight},
    // The right edge wraps to kMin + 4: every x is left of the left edge or
    // right of the right one, and x < left is asked first.
    {"wrapped right edge, x below both", {kMax - 5, 0, 10, 5, 0, 2, false}, Region::OutsideLeft},
    {"wrapped right edge, on the left edge", {kMax - 5, 0, 10, 5, kMax - 5, 2, false}, Region::OutsideRight},
    {"wrapped right edge, on the wrapped edge", {kMax - 5, 0, 10, 5, kMin + 4, 2, false}, Region::OutsideLeft},
    {"wrapped bottom edge, on the top edge", {0, kMax - 5, 10, 10, 3, kMax - 5, false}, Region::OutsideBelow},
    {"wrapped bottom edge, y below both", {0, kMax - 5, 10, 10, 3, 0, false}, Region::OutsideAbove},
    {"a failed read", {0, 0, 10, 5, 3, 2, true}, Region::ReadFailed},
    {"a failed read beats a zero width", {0, 0, 0, 0, 0, 0, true}, Region::ReadFailed},
    {"zero width", {0, 0, 0, 5, 3, 2, false}, Region::WidthNotPositive},
    {"the lowest width", {0, 0, kMin, 5, 0, 0, false}, Region::WidthNotPositive},
    {"the width before the height", {0, 0, -1, 0, 0, 0, false}, Region::WidthNotPositive},
    {"zero height", {0, 0, 10, 0, 3, 2, false}, Region::HeightNotPositive},
    {"negative height", {5, 5, 1, -5, 5, 5, false}, Region::HeightNotPositive},
};

// Names are compared instead of enum values so that a failure prints two readable regions beside
// the name of the row.
TEST(RegionOf, PlacesEachInputAsTheReferenceReadsIt) {
  for (const RegionCase& row : kRegionCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RegionName(row.expected), RegionName(RegionOf(row.input)));
  }
}

// One row for RegionOfInput, which starts from the raw text, so that reading and placing are
// checked together.
struct InputRegionCase {
  const char* input;
  Region expected;
};

// Six numbers are needed and any blanks part them; text after the sixth is ignored, so "0 0 -3 5 0
// 0 and more" is refused for its width and not for its tail. 2147483648 is one past the highest
// number, and reading it fails even when the width before it is already zero, because the whole
// input is read before anything is judged.
const InputRegionCase kInputRegionCases[] = {
    {"0 0 10 5 0 3", Region::Left},
    {"0\n0\n10\n5\n3\n2\n", Region::Inside},
    {"", Region::ReadFailed},
    {"0 0 10 5 3", Region::ReadFailed},
    {"0 0 10 5 5 y", Region::ReadFailed},
    {"0 0 10 5 3 2147483648", Region::ReadFailed},
    {"0 0 0 5 3 2147483648", Region::ReadFailed},
    {"0 0 -3 5 0 0 and more", Region::WidthNotPositive},
    {"0 0 10 -1 0 0", Region::HeightNotPositive},
    {"\xff", Region::ReadFailed},
};

// The trace shows the input through EscapeInput, since rows hold line breaks and a byte that is
// not text.
TEST(RegionOfInput, ReadsTheInputAsLocatePointDoes) {
  for (const InputRegionCase& row : kInputRegionCases) {
    SCOPED_TRACE(EscapeInput(row.input));
    EXPECT_EQ(RegionName(row.expected), RegionName(RegionOfInput(row.input)));
  }
}

// The reference's answer to `input`, read by a string stream.
std::string ReferenceWord(std::string_view input) {
  // The braces matter: with parentheses this would declare a function named in, not a stream.
  std::istringstream in{std::string(input)};
  // Number 0 selects the reference; the faulty implementations are numbered from 1. A missing
  // position becomes an empty word, which RandomExpected turns into nothing after the =>.
  const std::optional<Position> position = locate_point::Locate(0, locate_point::ReadLocateInput(in));
  return position ? std::string(locate_point::PositionWord(*position)) : "";
}

// Inputs of numbers at and past the ends of the range, signs, every blank,
// and bytes no number has, read by a string stream as locate-point reads
// them: the numbers the runs in-process read, the region and the reference's
// answer are the stream's.
TEST(RegionOfInput, SameAsAStreamReadsOnOddInputs) {
  // The size is part of the type and also bounds the picks below, so a piece added here needs the
  // count raised with it.
  static constexpr std::array<const char*, 24> kPieces = {
      "0", "7", "-3", "+4", "10", "2147483647", "-2147483648", "2147483648", "-2147483649", "99999999999",
      "000000000000012", "-0", "+", "-", "--1", " ", "\t", "\n", "\v\f\r", "x", ".5", "\xff", "5y", "1e3"};
  // A fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 random(23);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    // Between 1 and 14 pieces, so that inputs run from too short to longer than the six numbers
    // read.
    const std::size_t pieces = 1 + pick(random) % 14;
    for (std::size_t k = 0; k < pieces; ++k) {
      input += kPieces.at(pick(random));
      // About a third of the pieces get no blank after them and join the next one: "2147483647"
      // followed by "0" becomes 21474836470, far past the range, which separate pieces would not
      // give.
      if (pick(random) % 3 != 0) input += ' ';
    }
    std::istringstream in(input);
    const LocateInput read = locate_point::ReadLocateInput(in);
    // Every number, a failed read's too: implementation 13 locates with them.
    const auto [left, top, width, height, x, y, readFailed] = InputReader().Read(input);
    // Assertions that stop the test are used here, as a mismatch would otherwise be reported for
    // round after round of the 20000.
    ASSERT_EQ(std::tuple(read.left, read.top, read.width, read.height, read.x, read.y, read.readFailed),
              std::tuple(left, top, width, height, x, y, readFailed))
        << EscapeInput(input);
    // The region is reached by two ways, from the stream's numbers and from the text itself, and
    // both must agree.
    ASSERT_EQ(RegionName(RegionOf(read)), RegionName(RegionOfInput(input))) << EscapeInput(input);
    ASSERT_EQ(ReferenceWord(input), ReferenceAnswer(input)) << EscapeInput(input);
  }
}

// The reference's answer in each region: a region is where the reference
// gives one answer.
Position ReferencePositionIn(Region region) {
  // Indexed by the value of the Region, so the order must be that of the enum: nine places on or
  // in the rectangle, eight outside it and three refusals, twenty in all. If a region is added,
  // add its entry too: a shorter list still compiles, and the last elements silently get the zero
  // value of Position.
  static constexpr std::array<Position, RegionCount> kPositions = {
      Position::TopLeft,    Position::Top,         Position::TopRight, Position::Left,    Position::Inside,
      Position::Right,      Position::BottomLeft,  Position::Bottom,   Position::BottomRight,
      Position::Outside,    Position::Outside,     Position::Outside,  Position::Outside, Position::Outside,
      Position::Outside,    Position::Outside,     Position::Outside,  Position::Error,   Position::Error,
      Position::Error,
  };
  return kPositions.at(static_cast<std::size_t>(region));
}

// Three things must agree for each probe: the region it is filed under, the region its text is
// read into, and the word the reference answers there. The two sets then show that no input is
// repeated and no region is left without a probe.
TEST(Probes, EveryRegionHasDistinctProbesPlacedWhereTheReferenceSays) {
  std::set<std::string> inputs;
  std::set<Region> regions;
  for (const Probe& probe : Probes()) {
    SCOPED_TRACE(EscapeInput(probe.input));
    // The insertion reports false when the input is already in the set, which is how a repeated
    // probe is found.
    EXPECT_TRUE(inputs.insert(probe.input).second) << "probed twice";
    EXPECT_EQ(RegionName(probe.region), RegionName(RegionOfInput(probe.input)));
    EXPECT_EQ(locate_point::PositionWord(ReferencePositionIn(probe.region)), ReferenceWord(probe.input));
    regions.insert(probe.region);
  }
  for (const Region region : AllRegions()) EXPECT_TRUE(regions.contains(region)) << RegionName(region);
  // With the loop above, an equal count also rules out a probe filed under a region that
  // AllRegions does not list.
  EXPECT_EQ(RegionCount, regions.size());
}

// This is what lets the reports offer a line for any survivor: were one implementation missing
// from the joined mask, no probe could be suggested against it.
TEST(Probes, RunInProcessTheyExposeEveryImplementation) {
  // The probes travel as cases with only the input filled in. The blank expected word does no
  // harm, since exposures are found by comparing with the reference's run.
  std::vector<TestCase> probes;
  for (const Probe& probe : Probes()) probes.emplace_back("", "", 0, probe.input, "");
  ExposureMask all = 0;
  for (const ExposureMask mask : ProbeExposures(RunInProcess(probes))) all |= mask;
  // 0x1FFF is thirteen set bits, one for each of implementations 1 to 13. Turning both masks into
  // lists makes a failure name the implementations that are missing.
  EXPECT_EQ(ImplementationsOf(0x1FFF), ImplementationsOf(all));
}

// The run of the reference also stands for each faulty implementation but 5, so a row shows both
// that 5 is judged rightly and that the twelve others, equal to the reference, are not exposed.
struct ExposureCase {
  const char* name = "";
  RunResult reference;
  RunResult other;  // of implementation 5
  bool exposes = false;
  // The implementations for which nothing can be said, kept apart from those that ran and were not
  // exposed: both have a clear bit in the exposes mask.
  std::vector<int> unknown{};  // for runs not made
};

// Defined before the table that copies it: objects at namespace scope in one file are initialized
// in order, so below the table it would still be empty when copied.
const std::vector<int> kEveryFaulty = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Of the first probe, to which the locator's reference answers OUTSIDE; a
// probe is judged by the reference run it has, as a case is.
const ExposureCase kExposureCases[] = {
    {"the same run", {"OUTSIDE", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::Exited, 0}, false},
    {"another answer", {"OUTSIDE", RunEnd::Exited, 0}, {"LEFT", RunEnd::Exited, 0}, true},
    {"no answer", {"OUTSIDE", RunEnd::Exited, 0}, {"", RunEnd::Exited, 0}, true},
    {"the answer and more", {"OUTSIDE", RunEnd::Exited, 0}, {"OUTSIDE\n", RunEnd::Exited, 0}, true},
    {"bytes past those kept", {"OUTSIDE", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::Exited, 0, 10}, true},
    {"the answer, another status", {"OUTSIDE", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::Exited, 1}, true},
    {"the answer, then a crash", {"OUTSIDE", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::Signalled, 6}, true},
    {"timed out", {"OUTSIDE", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::TimedOut, 0}, true},
    {"not started", {"OUTSIDE", RunEnd::Exited, 0}, {"", RunEnd::NotStarted, 11}, false, {5}},
    {"the reference not started", {"", RunEnd::NotStarted, 11}, {"LEFT", RunEnd::Exited, 0}, false, kEveryFaulty},
    {"the reference timed out", {"OUTSIDE", RunEnd::TimedOut, 0}, {"OUTSIDE", RunEnd::Exited, 0}, false},
    {"not started beside a reference that timed out", {"OUTSIDE", RunEnd::TimedOut, 0},
     {"", RunEnd::NotStarted, 11}, false},
    {"the reference crashed, the same crash", {"", RunEnd::Signalled, 6}, {"", RunEnd::Signalled, 6}, false},
    {"the reference failed", {"OUTSIDE", RunEnd::Exited, 3}, {"LEFT", RunEnd::Exited, 0}, false},
    {"the reference writes no position word", {"MIDDLE", RunEnd::Exited, 0}, {"LEFT", RunEnd::Exited, 0}, false},
    {"the reference answers a word of its own", {"INSIDE", RunEnd::Exited, 0}, {"LEFT", RunEnd::Exited, 0}, true},
    {"the reference's word of its own, given", {"INSIDE", RunEnd::Exited, 0}, {"INSIDE", RunEnd::Exited, 0}, false},
    {"the reference answers nothing", {"", RunEnd::Exited, 0}, {"OUTSIDE", RunEnd::Exited, 0}, true},
};

TEST(ProbeExposures, ARunUnlikeTheReferencesAnswerExposes) {
  // The rows are written for a first probe outside the rectangle; should the order of the probes
  // change, this stops the test before rows with a false premise are judged.
  ASSERT_EQ("OUTSIDE", ReferenceWord(Probes().at(0).input));
  for (const ExposureCase& row : kExposureCases) {
    SCOPED_TRACE(row.name);
    CaseRuns runs;
    // Fill comes first because it writes the run of every implementation; after Set it would
    // overwrite the run of 5.
    runs.Fill(row.reference);
    runs.Set(5, row.other);
    // A span of one probe, so the findings hold a single mask each, read at index 0.
    const ProbeFindings found = FindingsOf({&runs, 1});
    EXPECT_EQ(row.exposes ? std::vector<int>{5} : std::vector<int>{}, ImplementationsOf(found.exposes.at(0)));
    // When the reference did not start there is nothing to compare with, so all thirteen are
    // unknown, even 5, which ran. When it started but timed out, the probe exposes nothing and
    // nothing counts as unknown, not even a run of 5 that did not start.
    EXPECT_EQ(row.unknown, ImplementationsOf(found.notMade.at(0)));
    EXPECT_EQ(found.exposes, ProbeExposures({&runs, 1}));
  }
}

// What parts found of one probe, joined: each part's exposes and not made,
// then the join's exposes, not made and differing, bit N - 1 for
// implementation N.
TEST(MergeFindings, ExposedWhereEveryPartThatRanItAgrees) {
  // A part that could not make a run has no say on it, yet the run stays marked as not made in the
  // join. In the last row the first part lacks the run of 2 and the two others expose it: 0b011 is
  // exposed, 0b010 is kept as not made, nothing differs. Where parts did run it and disagree, as
  // on 1 with 0b101 and 0b100, the bit moves from exposes to differing.
  const struct {
    const char* name;
    std::vector<std::pair<ExposureMask, ExposureMask>> parts;
    ExposureMask exposes, notMade, differing;
  } rows[] = {
      {"one part", {{0b101, 0}}, 0b101, 0, 0},
      {"parts that agree", {{0b101, 0}, {0b101, 0}}, 0b101, 0, 0},
      {"parts that differ on 1", {{0b101, 0}, {0b100, 0}}, 0b100, 0, 0b001},
      {"a part that could not run it", {{0, 0x1FFF}, {0b101, 0}}, 0b101, 0x1FFF, 0},
      {"no part that could", {{0, 0x1FFF}, {0, 0x1FFF}}, 0, 0x1FFF, 0},
      {"a run of 2 one part could not make", {{0b001, 0b010}, {0b011, 0}, {0b011, 0}}, 0b011, 0b010, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<ProbeFindings> parts;
    // Each part holds findings for one probe. Its differing list is left empty, as a part alone
    // has nothing to differ from.
    for (const auto& [exposes, notMade] : row.parts) parts.push_back({{exposes}, {notMade}, {}});
    const ProbeFindings merged = MergeFindings(parts);
    EXPECT_EQ(std::vector<ExposureMask>{row.exposes}, merged.exposes);
    EXPECT_EQ(std::vector<ExposureMask>{row.notMade}, merged.notMade);
    EXPECT_EQ(std::vector<ExposureMask>{row.differing}, merged.differing);
  }
}

// The masks are made by hand, so the choice of probes is checked apart from what the
// implementations really answer.
TEST(ProbesExposing, EachRegionWithItsFirstProbeThatExposes) {
  std::vector<ExposureMask> masks(Probes().size());
  std::vector<std::size_t> ofLeft;
  // Zero means not found yet. That works because probe 0 lies outside the rectangle, as the test
  // of ProbeExposures asserts, and so can't be a probe of the top edge.
  std::size_t firstOfTop = 0;
  for (std::size_t i = 0; i < Probes().size(); ++i) {
    if (Probes()[i].region == Region::Left) ofLeft.push_back(i);
    if (Probes()[i].region == Region::Top && firstOfTop == 0) firstOfTop = i;
  }
  // The rows below index up to ofLeft[2].
  ASSERT_GE(ofLeft.size(), 3U);
  // Bit 2 is implementation 3. The first probe of the left edge keeps an empty mask, so picking
  // the first probe of the region instead of the first that exposes would fail here.
  masks[ofLeft[1]] = 1U << 2U;  // 3
  masks[ofLeft[2]] = (1U << 2U) | (1U << 6U);
  masks[firstOfTop] = 1U << 6U;  // 7
  // Two probes of the left edge expose 3, but a region is given once, with the earlier of them.
  const std::vector<ExposingProbe> three = ProbesExposing(masks, 3);
  ASSERT_EQ(1U, three.size());
  EXPECT_EQ(Region::Left, three[0].region);
  EXPECT_EQ(ofLeft[1], three[0].probe);
  // Results follow the order of the regions: top stands before left. For 7 the left edge is given
  // by its third probe, because the second exposes 3 alone.
  const std::vector<ExposingProbe> seven = ProbesExposing(masks, 7);
  ASSERT_EQ(2U, seven.size());
  EXPECT_EQ(Region::Top, seven[0].region);
  EXPECT_EQ(firstOfTop, seven[0].probe);
  EXPECT_EQ(Region::Left, seven[1].region);
  EXPECT_EQ(ofLeft[2], seven[1].probe);
  EXPECT_TRUE(ProbesExposing(masks, 4).empty());
  // No masks at all, instead of one for each probe, is accepted and exposes nothing.
  EXPECT_TRUE(ProbesExposing({}, 3).empty());
}

// A roll of a die of a thousand faces, 0 to 999.
int Roll(std::mt19937& random) { return std::uniform_int_distribution<int>(0, 999)(random); }

// A number mostly small, now and then at or near the ends of the range.
std::int64_t RandomNumber(std::mt19937& random) {
  // Held in 64 bits so that RandomInput can add two of them without overflow; the sum may then be
  // a number that no 32-bit read accepts.
  static constexpr std::array<std::int64_t, 10> kFar = {kMin, kMin + 1, -1000, -1, 0, 1, 1000, kMax - 1, kMax, 7};
  const int roll = Roll(random);
  // Three rolls in ten take a far number by the last digit of the roll. The others give -6 to 16:
  // a roll of 305 leaves 6 after division by 23, hence 0.
  return roll < 300 ? kFar.at(static_cast<std::size_t>(roll % 10)) : std::int64_t{roll % 23 - 6};
}

// A random input: a rectangle and a point, half the time on, beside or
// between its edges; now and then too few numbers, or a word after them.
std::string RandomInput(std::mt19937& random) {
  // In the order they are read: left, top, width, height, x, y.
  std::array<std::int64_t, 6> v{};
  for (std::int64_t& number : v) number = RandomNumber(random);
  if (Roll(random) < 500) {
    // From the left edge, or one time in three from the right one, then a step of -1, 0 or 1. With
    // left 2 and width 10, x is one of 1, 2, 3 or 11, 12, 13. Wholly random points would seldom
    // meet an edge, and the regions of edges and corners would stay nearly empty.
    v[4] = v[0] + (Roll(random) % 3 == 0 ? v[2] : 0) + Roll(random) % 3 - 1;
    v[5] = v[1] + (Roll(random) % 3 == 0 ? v[3] : 0) + Roll(random) % 3 - 1;
  }
  std::ostringstream input;
  const int shape = Roll(random);
  // Four inputs in a hundred get 0 to 5 numbers, so that their read fails; a shape of 39 gives 3
  // and a shape of 0 an empty input.
  const std::size_t numbers = shape < 40 ? static_cast<std::size_t>(shape % 6) : 6;
  for (std::size_t k = 0; k < numbers; ++k) input << (k > 0 ? " " : "") << v.at(k);
  // These have all six numbers, so the word after them must not change the answer.
  if (shape >= 40 && shape < 60) input << " y";
  return input.str();
}

// What a case of `input` expects after its =>: the reference's word, now and
// then a word picked at random.
std::string RandomExpected(std::mt19937& random, const std::string& input) {
  static constexpr std::array<const char*, 11> kWords = {"INSIDE", "OUTSIDE", "TOP",         "BOTTOM",
                                                         "LEFT",   "RIGHT",   "TOP-LEFT",    "TOP-RIGHT",
                                                         "BOTTOM-LEFT", "BOTTOM-RIGHT", "ERROR"};
  const std::string word = ReferenceWord(input);
  // One case in twenty gets a random word. It may happen to be the right one, so the tests count
  // wrong cases from the results and not from this roll.
  if (Roll(random) < 50) return std::string(" ") + kWords.at(static_cast<std::size_t>(Roll(random) % 11));
  // The blank belongs to the word, so an empty answer leaves the line ending at the =>.
  return word.empty() ? "" : " " + word;
}

// A random case file: rectangles small and at the ends of the range, points
// on, beside and far from their edges, refused inputs, and expected words
// that are now and then wrong.
std::string RandomCaseFile(std::mt19937& random, std::size_t count) {
  std::ostringstream text;
  for (std::size_t i = 0; i < count; ++i) {
    // Drawn into a variable first, as the expected word depends on it.
    const std::string input = RandomInput(random);
    // The index keeps the names within a file distinct. A line reads, for example, "c0: 0 0 10 5 0
    // 0 => TOP-LEFT".
    text << "c" << i << ": " << input << " =>" << RandomExpected(random, input) << '\n';
  }
  return text.str();
}

// Checks the map by sums and subsets instead of fixed rows: its totals must match those of the
// score, whatever the files hold.
TEST(MapRegions, EachCaseInOneRegionOnRandomFiles) {
  std::mt19937 random(19);
  std::vector<TestCase> probes;
  for (const Probe& probe : Probes()) probes.emplace_back("", "", 0, probe.input, "");
  // Found once and shared by all rounds, since the probes do not depend on the case file.
  const std::vector<ExposureMask> probeExposes = ProbeExposures(RunInProcess(probes));
  // Zero cases checks that an empty file still makes a whole map.
  for (const std::size_t count : {0U, 1U, 7U, 60U, 400U}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << count << " cases, round " << round);
      CaseFile file = ParseCases(RandomCaseFile(random, count), "random.cases");
      // The generated text must parse without errors, or the counts below would be compared with
      // fewer cases than were written.
      ASSERT_TRUE(file.errors.empty()) << file.errors.front().what;
      std::vector<CaseRuns> runs = RunInProcess(file.cases);
      // The runs are moved into the results, which is why the second map further down makes its
      // runs anew.
      const Results results = Collect(file.cases, std::move(runs), FaultyCount, {.exposes = probeExposes, .notMade = {}, .differing = {}});
      std::size_t cases = 0;
      std::size_t wrong = 0;
      ExposureMask exposes = 0;
      ExposureMask wouldExpose = 0;
      for (const RegionRow& row : results.regions) {
        cases += row.cases;
        wrong += row.wrong;
        EXPECT_LE(row.wrong, row.cases) << RegionName(row.region);
        exposes |= row.exposes;
        wouldExpose |= row.wouldExpose;
      }
      // A case left out of the map would make this sum too small, and one put in two regions too
      // large.
      EXPECT_EQ(count, cases);
      EXPECT_EQ(results.score.wrongCount, wrong);
      ExposureMask fileExposes = 0;
      for (const CaseScore& row : results.score.cases) fileExposes |= MaskOf(row);
      EXPECT_EQ(fileExposes, exposes);
      // What the probes would expose does not hang on the cases, so this holds for the empty file
      // as well.
      EXPECT_EQ(0x1FFF, wouldExpose);
      // The regions found as the runs read each input make the same map.
      std::vector<Region> read(count);
      const Results fromRuns = Collect(
          file.cases, RunInProcess(file.cases, {}, 2, [&](std::size_t i, const LocateInput& input) { read[i] = RegionOf(input); }),
          FaultyCount, {.exposes = probeExposes, .notMade = {}, .differing = {}}, {}, read);
      for (const Region region : AllRegions()) {
        // The rows of the map are indexed by the value of the region, as in ReferencePositionIn.
        const RegionRow& reread = results.regions.at(static_cast<std::size_t>(region));
        const RegionRow& found = fromRuns.regions.at(static_cast<std::size_t>(region));
        EXPECT_EQ(reread.cases, found.cases) << RegionName(region);
        EXPECT_EQ(reread.exposes, found.exposes) << RegionName(region);
      }
      // Each valid case lies where the reference's answer says, and its
      // region exposes all that it exposes.
      for (std::size_t i = 0; i < count; ++i) {
        // A wrong case expects a word the reference does not answer, so its expected word says
        // nothing about its region.
        if (results.score.cases[i].verdict == CaseVerdict::Wrong) continue;
        const RegionRow& row = results.regions.at(static_cast<std::size_t>(RegionOfInput(file.cases[i].Input())));
        EXPECT_EQ(locate_point::PositionWord(ReferencePositionIn(row.region)), file.cases[i].Expected())
            << EscapeInput(file.cases[i].Input());
        // True when the mask of the case is a subset of the region's: masking must not lose a bit.
        EXPECT_EQ(MaskOf(results.score.cases[i]), MaskOf(results.score.cases[i]) & row.exposes);
        // The case at hand is itself valid, so its region must hold at least one that is not
        // wrong.
        EXPECT_GE(row.cases - row.wrong, 1U);
      }
    }
  }
}

// The regions of the examples, as their JSON reports give them: the cases
// each holds and what they expose, and what the probes of each would expose.
struct RegionRowCase {
  const char* name;
  std::size_t cases;
  std::vector<int> exposes;
  std::vector<int> wouldExpose;
};

// In the order of the map, which the JSON array must follow. The eight cases sum to three inside
// and five outside, exposing 10 and 9 and leaving eleven survivors.
const std::vector<RegionRowCase> kCarelessRegions = {
    {"top-left", 0, {}, {1}},
    {"top", 0, {}, {4}},
    {"top-right", 0, {}, {5}},
    {"left", 0, {}, {3}},
    {"inside", 3, {10}, {10}},
    {"right", 0, {}, {6}},
    {"bottom-left", 0, {}, {2}},
    {"bottom", 0, {}, {8}},
    {"bottom-right", 0, {}, {7}},
    {"outside-above-left", 1, {9}, {9}},
    {"outside-above", 1, {9}, {9}},
    {"outside-above-right", 0, {}, {9}},
    {"outside-left", 1, {9}, {9}},
    {"outside-right", 1, {9}, {9}},
    {"outside-below-left", 0, {}, {9}},
    {"outside-below", 1, {9}, {9}},
    {"outside-below-right", 0, {}, {9}},
    {"read-failed", 0, {}, {13}},
    {"width-not-positive", 0, {}, {11}},
    {"height-not-positive", 0, {}, {12}},
};

// Fifteen cases that between them expose all thirteen. The last column equals that of the table
// above, since it comes from the probes and not from the file.
const std::vector<RegionRowCase> kAllThirteenRegions = {
    {"top-left", 1, {1}, {1}},
    {"top", 1, {4}, {4}},
    {"top-right", 1, {5}, {5}},
    {"left", 1, {3}, {3}},
    {"inside", 2, {10}, {10}},
    {"right", 1, {6}, {6}},
    {"bottom-left", 1, {2}, {2}},
    {"bottom", 1, {8}, {8}},
    {"bottom-right", 1, {7}, {7}},
    {"outside-above-left", 0, {}, {9}},
    {"outside-above", 0, {}, {9}},
    {"outside-above-right", 0, {}, {9}},
    {"outside-left", 0, {}, {9}},
    {"outside-right", 0, {}, {9}},
    {"outside-below-left", 0, {}, {9}},
    {"outside-below", 0, {}, {9}},
    {"outside-below-right", 1, {9}, {9}},
    {"read-failed", 2, {13}, {13}},
    {"width-not-positive", 1, {11}, {11}},
    {"height-not-positive", 1, {12}, {12}},
};

// The rows are pointed to and not owned; the tables they point to live as long as the program.
struct ExampleCase {
  const char* name;
  std::string file;
  const std::vector<RegionRowCase>* regions;
};

const ExampleCase kExamples[] = {
    {"careless", kCareless, &kCarelessRegions},
    {"all thirteen", kAllThirteen, &kAllThirteenRegions},
};

// Output that is not JSON, or has no regions, throws and so fails the test. The result is returned
// by value, as the parsed document is gone after this line.
Json RegionsOf(const Outcome& run) { return Json::parse(run.out).at("regions"); }

// The map must not depend on how the runs are made: in-process, by the built program, or as one
// report among those of --each.
TEST(RegionsReport, JsonOfTheExamplesInProcessAndWithTheProgram) {
  for (const ExampleCase& example : kExamples) {
    SCOPED_TRACE(example.name);
    const Outcome inProcess = RunScore({"--format", "json", example.file});
    Json expected = Json::array();
    for (const RegionRowCase& row : *example.regions) {
      // A braced list of pairs that each start with a string becomes a JSON object. The wrong
      // count is fixed at 0 because neither example holds a wrong case.
      expected.push_back({{"name", row.name},
                          {"cases", row.cases},
                          {"wrong", 0},
                          {"exposes", row.exposes},
                          {"wouldExpose", row.wouldExpose}});
    }
    EXPECT_EQ(expected, RegionsOf(inProcess));
    const Outcome program = RunScore({"--format", "json", "--program", LOCATE_POINT_PATH, "-j", "4", "--timeout-ms", kPatientMs, example.file});
    EXPECT_EQ(RegionsOf(inProcess), RegionsOf(program));
    const Outcome each = RunScore({"--each", "--format", "json", example.file});
    // With --each the map sits inside the report of its file, here the first and only one.
    EXPECT_EQ(RegionsOf(inProcess), Json::parse(each.out).at("reports").at(0).at("regions"));
  }
}

TEST(RegionsReport, JsonCountsWrongCasesInTheirRegion) {
  const TempDir dir;
  const std::string file = dir / "some-wrong.cases";
  // All three points lie on the left edge, so the reference answers LEFT and only b, which expects
  // RIGHT, is wrong.
  WriteFile(file, "a: 0 0 10 5 0 2 => LEFT\nb: 0 0 10 5 0 3 => RIGHT\nc: 0 0 10 5 0 1 => LEFT\n");
  const Outcome run = RunScore({"--format", "json", file});
  // Most implementations survive this file too, but the wrong case decides the status: 3, where
  // survivors alone give 2.
  EXPECT_EQ(3, run.status);
  // Index 3 is the left edge, after the three regions of the top. The wrong case counts among the
  // three cases, while 3 is exposed by the valid ones.
  EXPECT_EQ(Json::parse(R"({"name": "left", "cases": 3, "wrong": 1, "exposes": [3], "wouldExpose": [3]})"),
            RegionsOf(run).at(3));
}

// The case lines under "what would expose the survivors:" of a text report.
std::vector<std::string> LinesToAdd(const std::string& report) {
  std::vector<std::string> lines;
  // If the heading is missing, find gives npos and substr throws, so a report without the section
  // fails the test instead of giving no lines.
  std::istringstream text(report.substr(report.find("what would expose the survivors:")));
  for (std::string line; std::getline(text, line);) {
    // Only case lines have this indent and prefix; the lines that describe a survivor are passed
    // over. The four blanks are cut so that the rest can stand as a line of a case file.
    if (line.starts_with("    expose-")) lines.push_back(line.substr(4));
  }
  return lines;
}

TEST(RegionsReport, TextTableAndLinesThatExposeEverySurvivor) {
  const Outcome verbose = RunScore({"-v", kCareless});
  EXPECT_EQ(2, verbose.status);
  const std::string table = verbose.out.substr(verbose.out.find("\nregions:\n"));
  // Finding the text at position 0 makes this a comparison of the beginning alone: the lines for
  // the other survivors are left to the checks further down.
  EXPECT_EQ(0U, table.find("\nregions:\n"
                           "  region                 cases  wrong  exposes\n"
                           "  top-left                   0      0  none\n"
                           "  top                        0      0  none\n"
                           "  top-right                  0      0  none\n"
                           "  left                       0      0  none\n"
                           "  inside                     3      0  10\n"
                           "  right                      0      0  none\n"
                           "  bottom-left                0      0  none\n"
                           "  bottom                     0      0  none\n"
                           "  bottom-right               0      0  none\n"
                           "  outside-above-left         1      0  9\n"
                           "  outside-above              1      0  9\n"
                           "  outside-above-right        0      0  none\n"
                           "  outside-left               1      0  9\n"
                           "  outside-right              1      0  9\n"
                           "  outside-below-left         0      0  none\n"
                           "  outside-below              1      0  9\n"
                           "  outside-below-right        0      0  none\n"
                           "  read-failed                0      0  none\n"
                           "  width-not-positive         0      0  none\n"
                           "  height-not-positive        0      0  none\n"
                           "\n"
                           "what would expose the survivors:\n"
                           "  1: the top-left corner check switched off, as if it had failed\n"
                           "    expose-1-top-left: 0 0 10 5 0 0 => TOP-LEFT\n"))
      << table;
  // Without -v the text report leaves the table out.
  EXPECT_EQ(std::string::npos, RunScore({kCareless}).out.find("regions:"));
  EXPECT_EQ(verbose.out, RunScore({"-v", "--program", LOCATE_POINT_PATH, "-j", "4", "--timeout-ms", kPatientMs, kCareless}).out);

  // Pasted into the file, the lines expose all thirteen, and none is wrong.
  const std::vector<std::string> lines = LinesToAdd(verbose.out);
  // One line for each survivor: of thirteen, the file already exposes 9 and 10.
  EXPECT_EQ(11U, lines.size());
  const TempDir dir;
  const std::string file = dir / "careless-and-more.cases";
  std::string text = ReadFile(kCareless);
  for (const std::string& line : lines) text += line + '\n';
  WriteFile(file, text);
  const Outcome added = RunScore({"-v", file});
  EXPECT_EQ(0, added.status) << added.out;
  // The eight cases of the file and the eleven pasted lines make 19.
  EXPECT_EQ("exposed 13 of 13 faulty implementations · 19 cases, 0 wrong", FirstLine(added.out));
  EXPECT_EQ(std::string::npos, added.out.find("what would expose")) << "no survivor left";
}

TEST(RegionsReport, MarkdownTableAndLines) {
  const Outcome run = RunScore({"--format", "markdown", kCareless});
  const std::string regions = run.out.substr(run.out.find("\n#### Regions\n"));
  EXPECT_EQ(0U, regions.find("\n#### Regions\n\n"
                             "| region | cases | wrong | exposes |\n"
                             "|---|---:|---:|---|\n"
                             "| top-left | 0 | 0 | none |\n"))
      << regions;
  // The rows past the first are looked for one by one, as the check above stops at the top-left
  // corner.
  EXPECT_NE(std::string::npos, regions.find("| inside | 3 | 0 | 10 |\n"));
  EXPECT_NE(std::string::npos, regions.find("\n#### What would expose the survivors\n\n"
                                            "- 1: the top-left corner check switched off, as if it had failed\n"
                                            "  - `expose-1-top-left: 0 0 10 5 0 0 => TOP-LEFT`\n"));
  // Two blanks stand before the => because the probe is the empty input, whose read fails.
  EXPECT_NE(std::string::npos, regions.find("  - `expose-13-read-failed:  => ERROR`\n"));
  const Outcome all = RunScore({"--format", "markdown", kAllThirteen});
  EXPECT_NE(std::string::npos, all.out.find("| read-failed | 2 | 0 | 13 |\n"));
  EXPECT_EQ(std::string::npos, all.out.find("What would expose")) << "no survivor";
}

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order rows read them
struct ProbePlanCase {
  const char* name;
  bool program;                      // --program given
  std::vector<std::string> formats;  // a --format each
  bool verbose = false;              // -v
  bool each = false;                 // --each
  bool shard = false;                // --shard
  bool probes = false;               // asked for, as suggest does
  bool runsProbes = false;
};

// Found by GoogleTest through the namespace of the type; without it a failing parameter would be
// shown as raw bytes.
void PrintTo(const ProbePlanCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it only carries the parameter to the test.
class ProbePlan : public testing::TestWithParam<ProbePlanCase> {};

// In-process the probes are always run; with --program only for a report
// that shows the map, for a part, whose merge may write any, or when asked.
TEST_P(ProbePlan, RunsTheProbesOnlyWhereTheyAreShown) {
  const ProbePlanCase& c = GetParam();
  Plan plan;
  if (c.program) plan.program = "locate-point";
  for (const std::string& format : c.formats) {
    ReportRequest report;
    report.format = FindFormat(format);
    // An unknown format gives a null pointer, so a misspelt name in the table stops here and never
    // enters the plan.
    ASSERT_NE(nullptr, report.format) << format;
    plan.reports.push_back(report);
  }
  plan.verbose = c.verbose;
  plan.each = c.each;
  if (c.shard) plan.shard = Shard{1, 2};
  plan.probes = c.probes;
  EXPECT_EQ(c.runsProbes, RunsProbes(plan));
}

// Fields left out are false, so each row names just what it switches on. The rows are best read in
// pairs: text with --program needs no probes until -v is given, and loses them again with --each;
// tap alone needs none, but one json report beside it is enough. With mutation-report, -v changes
// nothing.
const ProbePlanCase kProbePlanCases[] = {
    {.name = "InProcessText", .program = false, .formats = {"text"}, .runsProbes = true},
    {.name = "InProcessTap", .program = false, .formats = {"tap"}, .runsProbes = true},
    {.name = "InProcessEachCsv", .program = false, .formats = {"csv"}, .each = true, .runsProbes = true},
    {.name = "ProgramText", .program = true, .formats = {"text"}},
    {.name = "ProgramTextVerbose", .program = true, .formats = {"text"}, .verbose = true, .runsProbes = true},
    {.name = "ProgramJson", .program = true, .formats = {"json"}, .runsProbes = true},
    {.name = "ProgramMarkdown", .program = true, .formats = {"markdown"}, .runsProbes = true},
    {.name = "ProgramHtml", .program = true, .formats = {"html"}, .runsProbes = true},
    {.name = "ProgramMap", .program = true, .formats = {"map"}, .runsProbes = true},
    {.name = "ProgramTap", .program = true, .formats = {"tap"}},
    {.name = "ProgramMutationReportVerbose", .program = true, .formats = {"mutation-report"}, .verbose = true},
    {.name = "ProgramJunitGithubAndGradescope", .program = true, .formats = {"junit", "github", "gradescope"}},
    {.name = "ProgramTapAndJson", .program = true, .formats = {"tap", "json"}, .runsProbes = true},
    {.name = "ProgramEachTextVerbose", .program = true, .formats = {"text"}, .verbose = true, .each = true},
    {.name = "ProgramEachCsv", .program = true, .formats = {"csv"}, .each = true},
    {.name = "ProgramEachJson", .program = true, .formats = {"json"}, .each = true, .runsProbes = true},
    {.name = "ProgramPart", .program = true, .formats = {"json"}, .shard = true, .runsProbes = true},
    {.name = "ProgramEachPart", .program = true, .formats = {"json"}, .each = true, .shard = true,
     .runsProbes = true},
    {.name = "ProgramTapProbesAsked", .program = true, .formats = {"tap"}, .probes = true, .runsProbes = true},
};
// The name of the row becomes part of the test's name, so names must be unique and made of letters
// and digits, without blanks.
INSTANTIATE_TEST_SUITE_P(Plans, ProbePlan, testing::ValuesIn(kProbePlanCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A program that adds a line to `log` for each run, then runs as locate-point.
std::string CountingProgram(const TempDir& dir, const std::string& log) {
  std::string path = dir / "counting";
  // The line is appended, so runs made at the same time do not overwrite each other's. exec
  // replaces the shell, which leaves the status or signal of locate-point as the run's own, and
  // "$@" passes each argument unchanged. Both paths stand in single quotes and so must not contain
  // one.
  WriteFile(path, "#!/bin/sh\necho run >> '" + log + "'\nexec '" LOCATE_POINT_PATH "' \"$@\"\n");
  // The script is started as a program and needs the execute permission.
  chmod(path.c_str(), 0755);
  return path;
}

struct ProbeRunCase {
  const char* name;
  std::vector<std::string> formats;
  bool probesRun;
};

void PrintTo(const ProbeRunCase& c, std::ostream* os) { *os << c.name; }

// Complements ProbePlan: there the decision is tested alone, here the runs that follow from it are
// counted.
class ProbeRuns : public testing::TestWithParam<ProbeRunCase> {};

// The built program makes the runs of the probes as the plan says: every one
// of them once for each implementation, or none.
TEST_P(ProbeRuns, MadeOnlyWhenThePlanSaysSo) {
  const ProbeRunCase& row = GetParam();
  const TempDir dir;
  const std::string file = dir / "one.cases";
  WriteFile(file, "one: 0 0 10 5 3 2 => INSIDE\n");
  const std::string log = dir / "runs";
  std::vector<std::string> args;
  for (const std::string& format : row.formats) {
    // Each report goes to its own file, named after its format, so several can be asked for in one
    // run.
    args.insert(args.end(), {"--format", format, "-o", dir / format});
  }
  args.insert(args.end(), {"--program", CountingProgram(dir, log), "-j", "4", file});
  const Outcome run = RunScore(args);
  // A single inside case leaves survivors, so a status other than 0 is expected; 1 is the one
  // ruled out, and the error text is shown with it.
  EXPECT_NE(1, run.status) << run.err;
  // The check of the program, the case's fourteen runs, and the probes'.
  const std::size_t runs = 1 + ImplCount + (row.probesRun ? Probes().size() * ImplCount : 0);
  const std::string logged = ReadFile(log);
  EXPECT_EQ(runs, static_cast<std::size_t>(std::count(logged.begin(), logged.end(), '\n')));
}

// Neither tap nor junit shows the map, so the first row makes no probe runs; json in the second
// row brings them in for the whole run.
const ProbeRunCase kProbeRunCases[] = {
    {"TapAndJunitWithout", {"tap", "junit"}, false},
    {"TapAndJsonWith", {"tap", "json"}, true},
};
INSTANTIATE_TEST_SUITE_P(Program, ProbeRuns, testing::ValuesIn(kProbeRunCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace locate_score
