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

namespace locate_score {

namespace {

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

std::int32_t Wrapped(std::int64_t value);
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

Region RegionOf(const locate_point::LocateInput& input) {
  const auto [left, top, width, height, x, y, readFailed] = input;
  if (readFailed) return Region::ReadFailed;
  if (width <= 0) return Region::WidthNotPositive;
  if (height <= 0) return Region::HeightNotPositive;
  const std::int32_t right = Wrapped(std::int64_t{left} + width);
  const std::int32_t bottom = Wrapped(std::int64_t{top} + height);
  const std::size_t column = Band(x, left, right);
  const std::size_t row = Band(y, top, bottom);
  if (column != 1 || row != 1) return OutsideZone(column, row);
  return EdgeZone(Edge(x, left, right), Edge(y, top, bottom));
}

Region RegionOfInput(std::string_view input) { return RegionOf(InputReader().Read(input)); }

const std::vector<Probe>& Probes() {
  static const std::vector<Probe> probes = MakeProbes();
  return probes;
}

std::vector<int> ImplementationsOf(ExposureMask mask) {
  std::vector<int> implementations;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if ((mask & (1U << (impl - 1))) != 0) implementations.push_back(impl);
  }
  return implementations;
}

std::vector<ExposureMask> ProbeExposures(std::span<const CaseRuns> runs) {
  const std::vector<Probe>& probes = Probes();
  std::vector<ExposureMask> masks;
  masks.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::uint16_t answered = i < probes.size() ? runs[i].AnsweredMask(ReferenceAnswer(probes[i].input)) : 0;
    const auto made = static_cast<std::uint16_t>(~runs[i].EndedMask(RunEnd::NotStarted));
    const bool referenceAnswered = (answered & 1U) != 0;
    // Bit N of the runs is bit N - 1 of a mask.
    masks.push_back(referenceAnswered ? static_cast<ExposureMask>((~answered & made & 0x3FFEU) >> 1U) : 0);
  }
  return masks;
}

RegionMap MapRegions(std::span<const TestCase> cases, const Score& score,
                     std::span<const ExposureMask> probeExposes) {
  RegionMap map;
  for (const Region region : kRegions) map.at(static_cast<std::size_t>(region)).region = region;
  InputReader reader;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    RegionRow& row = map.at(static_cast<std::size_t>(RegionOf(reader.Read(cases[i].input))));
    ++row.cases;
    row.wrong += score.cases[i].verdict == CaseVerdict::Wrong;
    row.exposes |= MaskOf(score.cases[i]);
  }
  const std::vector<Probe>& probes = Probes();
  for (std::size_t i = 0; i < probeExposes.size() && i < probes.size(); ++i) {
    map.at(static_cast<std::size_t>(probes[i].region)).wouldExpose |= probeExposes[i];
  }
  return map;
}

std::vector<ExposingProbe> ProbesExposing(std::span<const ExposureMask> probeExposes, int impl) {
  std::array<std::size_t, RegionCount> first{};
  first.fill(SIZE_MAX);
  const std::vector<Probe>& probes = Probes();
  const auto bit = static_cast<ExposureMask>(1U << (impl - 1));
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
  const std::optional<locate_point::Position> position = locate_point::Locate(0, reader.Read(input));
  return position ? std::string(locate_point::PositionWord(*position)) : std::string();
}

namespace {

// A sum as the reference's 32-bit machine sum gives it.
std::int32_t Wrapped(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::size_t Band(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value < low ? 0 : value > high ? 2 : 1;
}

std::size_t Edge(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value == low ? 0 : value == high ? 2 : 1;
}

Region OutsideZone(std::size_t column, std::size_t row) {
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

struct Rectangle {
  std::int32_t left, top, width, height;
};

// Each rectangle's points: on, beside and between its edges, each coordinate
// wrapped as the reference wraps the edges it adds.
void AddPointsOf(const Rectangle& r, std::vector<Probe>& probes) {
  const auto around = [](std::int32_t low, std::int32_t extent) {
    const std::int64_t high = std::int64_t{low} + extent;
    return std::array<std::int32_t, 7>{Wrapped(std::int64_t{low} - 1), low, Wrapped(std::int64_t{low} + 1),
                                       Wrapped(std::int64_t{low} + extent / 2), Wrapped(high - 1),
                                       Wrapped(high), Wrapped(high + 1)};
  };
  for (const std::int32_t y : around(r.top, r.height)) {
    for (const std::int32_t x : around(r.left, r.width)) {
      const locate_point::LocateInput input{r.left, r.top, r.width, r.height, x, y, false};
      probes.push_back({std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' +
                            std::to_string(r.width) + ' ' + std::to_string(r.height) + ' ' +
                            std::to_string(x) + ' ' + std::to_string(y),
                        RegionOf(input)});
    }
  }
}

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
  std::vector<Probe> distinct;
  for (Probe& probe : probes) {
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
  for (const std::string_view input : kRefused) probes.push_back({std::string(input), RegionOfInput(input)});
  return probes;
}

}  // namespace

}  // namespace locate_score
