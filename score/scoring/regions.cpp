// The table of regions, the reference's placing of an input, and the probes.
#include "score/scoring/regions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "locator/locator.h"
#include "score/run/input_reader.h"
#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

// This must keep the enumeration's order: MapRegions files its rows by enumerator value, and the
// reports walk this list.
constexpr std::array<Region, RegionCount> kRegions = {
    Region::TopLeft,          Region::Top,
    Region::TopRight,         Region::Left,
    Region::Inside,           Region::Right,
    Region::BottomLeft,       Region::Bottom,
    Region::BottomRight,      Region::OutsideAboveLeft,
    Region::OutsideAbove,     Region::OutsideAboveRight,
    Region::OutsideLeft,      Region::OutsideRight,
    Region::OutsideBelowLeft, Region::OutsideBelow,
    Region::OutsideBelowRight, Region::ReadFailed,
    Region::WidthNotPositive, Region::HeightNotPositive,
};

// RegionName indexes this by enumerator value, so each name must stand at its region's place:
// "inside" is at 4, as Region::Inside is. A region added to the enumeration needs an entry here,
// in kRegions and in RegionCount.
constexpr std::array<std::string_view, RegionCount> kNames = {
    "top-left",           "top",
    "top-right",          "left",
    "inside",             "right",
    "bottom-left",        "bottom",
    "bottom-right",       "outside-above-left",
    "outside-above",      "outside-above-right",
    "outside-left",       "outside-right",
    "outside-below-left", "outside-below",
    "outside-below-right", "read-failed",
    "width-not-positive", "height-not-positive",
};

// The runs of implementations 1 to 13 among bits of runs, bit N for
// implementation N.
constexpr std::uint16_t kFaultyRuns = 0x3FFEU;
// Every faulty implementation's bit of a mask.
constexpr ExposureMask kEveryFaulty = kFaultyRuns >> 1U;

std::int32_t Wrapped(std::int64_t value);
// The faulty implementations of `runs`, bit N of the runs bit N - 1 of a mask.
ExposureMask MaskOfRuns(std::uint16_t runs);
// masks[i], or none past the end of `masks`.
ExposureMask MaskAt(std::span<const ExposureMask> masks, std::size_t i);
// 0, 1, 2: `value` below `low`, from `low` to `high`, above `high`.
std::size_t Band(std::int32_t value, std::int32_t low, std::int32_t high);
// 0, 1, 2: `value` on `low`, between, on `high`; `low` first where it is both.
std::size_t Edge(std::int32_t value, std::int32_t low, std::int32_t high);
Region OutsideZone(std::size_t column, std::size_t row);
Region EdgeZone(std::size_t column, std::size_t row);
std::vector<Probe> MakeProbes();

}  // namespace

std::span<const Region, RegionCount> AllRegions() { return kRegions; }

std::string_view RegionName(Region region) { return kNames.at(static_cast<std::size_t>(region)); }

// The refusals are tested first, in their order of precedence, so the edges are worked out only
// for a positive width and height. The point is then placed by column and row, first against the
// whole rectangle and then against its edges.
Region RegionOf(const locate_point::LocateInput& input) {
  const auto [left, top, width, height, x, y, readFailed] = input;
  if (readFailed) return Region::ReadFailed;
  if (width <= 0) return Region::WidthNotPositive;
  if (height <= 0) return Region::HeightNotPositive;
  // The sum is made in 64 bits, where it cannot overflow, and then cut to 32. A left of 2147483642
  // and a width of 10 give 2147483652, which wraps to -2147483644.
  const std::int32_t right = Wrapped(std::int64_t{left} + width);
  const std::int32_t bottom = Wrapped(std::int64_t{top} + height);
  // When the right edge has wrapped below left, every x is either below left or above right, so
  // Band never gives 1 and the point falls outside. The same holds for a wrapped bottom edge.
  const std::size_t column = Band(x, left, right);
  const std::size_t row = Band(y, top, bottom);
  if (column != 1 || row != 1) return OutsideZone(column, row);
  // Here x and y are both within the edges, so Edge only has to tell the edges themselves from
  // what lies between them.
  return EdgeZone(Edge(x, left, right), Edge(y, top, bottom));
}

Region RegionOfInput(std::string_view input) { return RegionOf(InputReader().Read(input)); }

std::vector<Region> RegionsOfCases(std::span<const TestCase> cases) {
  constexpr std::size_t kCasesABlock = std::size_t{1} << 16;
  std::vector<Region> regions(cases.size());
  RunBlocksSideBySide(cases.size(), kCasesABlock, [&](std::size_t, std::size_t first, std::size_t last) {
    // Each block has a reader of its own and writes only its own elements of `regions`, sized
    // beforehand, so the blocks need no lock.
    InputReader reader;
    for (std::size_t i = first; i < last; ++i) regions[i] = RegionOf(reader.Read(cases[i].Input()));
  });
  return regions;
}

const std::vector<Probe>& Probes() {
  // The list is built on the first call and kept for the rest of the program, so the reference
  // handed out stays valid and an index into it keeps its meaning.
  static const std::vector<Probe> probes = MakeProbes();
  return probes;
}

std::vector<int> ImplementationsOf(ExposureMask mask) {
  std::vector<int> implementations;
  for (int impl = 1; impl < ImplCount; ++impl) {
    // Bit N - 1 stands for implementation N, so a mask of 5, bits 0 and 2, gives implementations 1
    // and 3.
    if ((mask & (1U << (impl - 1))) != 0) implementations.push_back(impl);
  }
  return implementations;
}

// Bit 0 of a runs mask is the reference. Its answer is found by asking in turn whether it gave no
// output or one of the position words, and anything else ends as nothing.
std::optional<std::string> ReferenceRunAnswer(const CaseRuns& runs) {
  if ((runs.AnsweredMask("") & 1U) != 0) return std::string();
  for (const Position position : locate_point::kPositions) {
    const std::string_view word = locate_point::PositionWord(position);
    if ((runs.AnsweredMask(word) & 1U) != 0) return std::string(word);
  }
  return std::nullopt;
}

// Masks of runs hold implementation N at bit N, and MaskOfRuns turns them into exposure masks. If
// all but implementation 2 gave the reference's answer, `answered` has bit 2 clear, its complement
// has it set, and the probe's mask is 2.
std::vector<ExposureMask> ProbeExposures(std::span<const CaseRuns> runs) {
  std::vector<ExposureMask> masks;
  masks.reserve(runs.size());
  for (const CaseRuns& probe : runs) {
    const std::optional<std::string> answer = ReferenceRunAnswer(probe);
    // Without a reference answer every faulty implementation is taken to have answered alike, so
    // the complement leaves none exposed.
    const std::uint16_t answered = answer ? probe.AnsweredMask(*answer) : std::uint16_t{kFaultyRuns};
    // A run not made gave no answer either, and without this mask it would pass for an exposed
    // implementation.
    const auto made = static_cast<std::uint16_t>(~probe.EndedMask(RunEnd::NotStarted));
    masks.push_back(MaskOfRuns(static_cast<std::uint16_t>(~answered & made)));
  }
  return masks;
}

std::vector<ExposureMask> ProbeRunsNotMade(std::span<const CaseRuns> runs) {
  std::vector<ExposureMask> masks;
  masks.reserve(runs.size());
  for (const CaseRuns& probe : runs) {
    const std::uint16_t notMade = probe.EndedMask(RunEnd::NotStarted);
    const bool referenceMade = (notMade & 1U) == 0;
    // A reference that ran but gave no usable answer settles the probe as exposing nothing, so
    // runs missing from the others leave nothing unknown.
    if (referenceMade && !ReferenceRunAnswer(probe)) {
      masks.push_back(0);
    } else {
      masks.push_back(MaskOfRuns(referenceMade ? notMade : std::uint16_t{kFaultyRuns}));
    }
  }
  return masks;
}

ProbeFindings FindingsOf(std::span<const CaseRuns> runs) {
  // The empty `differing` list reads as no difference, both in MaskAt and in UnknownToProbes.
  return {ProbeExposures(runs), ProbeRunsNotMade(runs), {}};
}

// Each probe is merged by itself, bit by bit. If one part exposes implementation 1 and another ran
// it without exposing it, the merged probe does not expose it and marks it as differing; if the
// other part did not run it, the first part's finding stands and the bit is marked not made.
ProbeFindings MergeFindings(std::span<const ProbeFindings> parts) {
  if (parts.empty()) return {};
  // The first part sets the length; a shorter list in another part reads as empty masks past its
  // end.
  const std::size_t count = parts.front().exposes.size();
  ProbeFindings merged{std::vector<ExposureMask>(count), std::vector<ExposureMask>(count),
                       std::vector<ExposureMask>(count)};
  for (std::size_t i = 0; i < count; ++i) {
    ExposureMask made = 0;
    ExposureMask everyExposes = kEveryFaulty;
    ExposureMask someExposes = 0;
    for (const ProbeFindings& part : parts) {
      const ExposureMask notMade = MaskAt(part.notMade, i);
      const auto partMade = static_cast<ExposureMask>(kEveryFaulty & ~notMade);
      const ExposureMask exposes = MaskAt(part.exposes, i);
      made |= partMade;
      // A part that did not make the runs has its bit set here, so it has no say in whether every
      // part exposes the implementation.
      everyExposes &= static_cast<ExposureMask>(exposes | ~partMade);
      someExposes |= static_cast<ExposureMask>(exposes & partMade);
      merged.notMade[i] |= notMade;
      merged.differing[i] |= MaskAt(part.differing, i);
    }
    // An implementation no part ran still has its bit from the starting value of `everyExposes`,
    // and `made` takes it out.
    merged.exposes[i] = static_cast<ExposureMask>(everyExposes & made);
    // The bits are added to those copied in the loop, so differences found by an earlier merge are
    // kept.
    merged.differing[i] |= static_cast<ExposureMask>(someExposes & ~everyExposes);
  }
  return merged;
}

// One probe is enough to put an implementation in the result, even when other probes settled it.
ExposureMask UnknownToProbes(const ProbeFindings& probes) {
  ExposureMask unknown = 0;
  for (const ExposureMask mask : probes.notMade) unknown |= mask;
  for (const ExposureMask mask : probes.differing) unknown |= mask;
  return unknown;
}

RegionMap MapRegions(std::span<const TestCase> cases, const Score& score,
                     std::span<const ExposureMask> probeExposes) {
  return MapRegions(RegionsOfCases(cases), score, probeExposes);
}

// `score.cases` needs an entry for every element of `caseRegions`. Each case counts in exactly one
// row, so the rows' case counts add up to the number of cases.
RegionMap MapRegions(std::span<const Region> caseRegions, const Score& score,
                     std::span<const ExposureMask> probeExposes) {
  RegionMap map;
  for (const Region region : kRegions) map.at(static_cast<std::size_t>(region)).region = region;
  for (std::size_t i = 0; i < caseRegions.size(); ++i) {
    RegionRow& row = map.at(static_cast<std::size_t>(caseRegions[i]));
    ++row.cases;
    row.wrong += score.cases[i].verdict == CaseVerdict::Wrong;
    row.exposes |= MaskOf(score.cases[i]);
  }
  const std::vector<Probe>& probes = Probes();
  // With no probe masks the loop does nothing and every `wouldExpose` stays 0; masks beyond the
  // list of probes are ignored.
  for (std::size_t i = 0; i < probeExposes.size() && i < probes.size(); ++i) {
    map.at(static_cast<std::size_t>(probes[i].region)).wouldExpose |= probeExposes[i];
  }
  return map;
}

// `impl` must be 1 to 13, since the bit is found by shifting by impl - 1 and the reference has
// none.
std::vector<ExposingProbe> ProbesExposing(std::span<const ExposureMask> probeExposes, int impl) {
  std::array<std::size_t, RegionCount> first{};
  // SIZE_MAX marks a region without an exposing probe, because 0 is the index of a real one.
  first.fill(SIZE_MAX);
  const std::vector<Probe>& probes = Probes();
  const auto bit = static_cast<ExposureMask>(1U << (impl - 1));
  // Going from the last probe to the first lets each earlier hit overwrite a later one, so the
  // lowest index of each region is left.
  for (std::size_t i = probeExposes.size(); i-- > 0;) {
    if (i < probes.size() && (probeExposes[i] & bit) != 0) first.at(static_cast<std::size_t>(probes[i].region)) = i;
  }
  std::vector<ExposingProbe> exposing;
  for (const Region region : kRegions) {
    const std::size_t probe = first.at(static_cast<std::size_t>(region));
    if (probe != SIZE_MAX) exposing.push_back({region, probe});
  }
  return exposing;
}

std::string ReferenceAnswer(std::string_view input) {
  InputReader reader;
  // This computes the answer in this process with implementation 0 and starts no program, unlike
  // ReferenceRunAnswer, which reads runs already made.
  const std::optional<locate_point::Position> position = locate_point::Locate(0, reader.Read(input));
  return position ? std::string(locate_point::PositionWord(*position)) : std::string();
}

namespace {

// Dropping bit 0 removes the reference, and the mask also drops the bits above 13 that a
// complement sets. Runs of 7, bits 0 to 2, become 3, implementations 1 and 2.
ExposureMask MaskOfRuns(std::uint16_t runs) { return static_cast<ExposureMask>((runs & kFaultyRuns) >> 1U); }

ExposureMask MaskAt(std::span<const ExposureMask> masks, std::size_t i) { return i < masks.size() ? masks[i] : 0; }

// A sum as the reference's 32-bit machine sum gives it.
std::int32_t Wrapped(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::size_t Band(std::int32_t value, std::int32_t low, std::int32_t high) {
  // `low` is tested first, which decides the result where a wrapped `high` lies below `low` and a
  // value could be on the wrong side of both.
  return value < low ? 0 : value > high ? 2 : 1;
}

std::size_t Edge(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value == low ? 0 : value == high ? 2 : 1;
}

Region OutsideZone(std::size_t column, std::size_t row) {
  // The middle entry only fills the table: RegionOf comes here when the column or the row is not
  // 1.
  static constexpr std::array<std::array<Region, 3>, 3> kZones = {{
      {Region::OutsideAboveLeft, Region::OutsideAbove, Region::OutsideAboveRight},
      {Region::OutsideLeft, Region::Inside, Region::OutsideRight},
      {Region::OutsideBelowLeft, Region::OutsideBelow, Region::OutsideBelowRight},
  }};
  return kZones.at(row).at(column);
}

Region EdgeZone(std::size_t column, std::size_t row) {
  static constexpr std::array<std::array<Region, 3>, 3> kZones = {{
      {Region::TopLeft, Region::Top, Region::TopRight},
      {Region::Left, Region::Inside, Region::Right},
      {Region::BottomLeft, Region::Bottom, Region::BottomRight},
  }};
  return kZones.at(row).at(column);
}

// The table in MakeProbes fills these by position, so their order must stay left, top, width,
// height.
struct Rectangle {
  std::int32_t left, top, width, height;
};

// Each rectangle's points: on, beside and between its edges, each coordinate
// wrapped as the reference wraps the edges it adds.
void AddPointsOf(const Rectangle& r, std::vector<Probe>& probes) {
  // For a low of 0 and an extent of 10 this gives -1, 0, 1, 5, 9, 10 and 11. Seven values each way
  // make 49 points a rectangle, with repeats when the extent is small.
  const auto around = [](std::int32_t low, std::int32_t extent) {
    const std::int64_t high = std::int64_t{low} + extent;
    return std::array<std::int32_t, 7>{Wrapped(std::int64_t{low} - 1), low, Wrapped(std::int64_t{low} + 1),
                                       Wrapped(std::int64_t{low} + extent / 2), Wrapped(high - 1),
                                       Wrapped(high), Wrapped(high + 1)};
  };
  for (const std::int32_t y : around(r.top, r.height)) {
    for (const std::int32_t x : around(r.left, r.width)) {
      const locate_point::LocateInput input{r.left, r.top, r.width, r.height, x, y, false};
      // The region comes from the same numbers that are written out as text, so the text must list
      // them in the order the input is read.
      probes.push_back({std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' +
                            std::to_string(r.width) + ' ' + std::to_string(r.height) + ' ' +
                            std::to_string(x) + ' ' + std::to_string(y),
                        RegionOf(input)});
    }
  }
}

// Runs and masks of probes are matched to this list by index alone, so a change to the order or
// number of probes changes what every index means.
std::vector<Probe> MakeProbes() {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  static constexpr std::array<Rectangle, 7> kRectangles = {{
      {0, 0, 10, 5},
      {-20, -10, 7, 3},
      {5, 5, 1, 1},
      {kMax - 5, 0, 10, 5},          // the right edge wraps around
      {0, kMax - 5, 10, 10},         // the bottom edge wraps around
      {kMin, kMin, kMax, kMax},      // the whole lower range
      {kMax - 1, kMax - 1, 1, 1},    // edges at the top of the range
  }};
  std::vector<Probe> probes;
  for (const Rectangle& r : kRectangles) AddPointsOf(r, probes);
  // A small rectangle's points around it meet: each input is probed once.
  std::set<std::string> seen;
  // The distinct probes go into a second vector to keep the order they were made in, which the
  // sorted set would lose. The rectangle {5, 5, 1, 1} has only 4 different values each way, so 16
  // of its 49 points remain.
  std::vector<Probe> distinct;
  for (Probe& probe : probes) {
    // The set takes its own copy of the text before the probe is moved from.
    if (seen.insert(probe.input).second) distinct.push_back(std::move(probe));
  }
  probes = std::move(distinct);
  static constexpr std::array<std::string_view, 15> kRefused = {
      "",
      "1 2 3",
      "0 0 10 5 3",
      "0 0 10 5 3 x",
      "a 0 10 5 3 2",
      "0 0 10 5 3 2147483648",
      "0 0 10 5 99999999999 2",
      "0 0 0 5 3 2",
      "0 0 -1 5 0 0",
      "0 0 -2147483648 5 0 0",
      "0 0 0 0 0 0",
      "0 0 10 0 3 2",
      "0 0 10 -5 0 0",
      "0 0 10 0 0 0",
      "5 5 1 -2147483648 5 5",
  };
  // These are added after repeats were dropped, so the list itself must hold no input twice. Their
  // regions come from reading the text, and "0 0 0 0 0 0" counts under the width, which is tested
  // before the height.
  for (const std::string_view input : kRefused) probes.push_back({std::string(input), RegionOfInput(input)});
  return probes;
}

}  // namespace

}  // namespace locate_score
