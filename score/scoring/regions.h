// Regions of the input space: where a case's input falls against its own
// rectangle as the reference reads it, and what inputs of each region expose.
#ifndef SCORE_SCORING_REGIONS_H
#define SCORE_SCORING_REGIONS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "locator/locator.h"
#include "score/cases/case_file.h"
#include "score/run/run_result.h"
#include "score/scoring/analysis.h"
#include "score/scoring/scoring.h"

namespace locate_score {

// The corners, the edges between them and the inside; the eight zones around
// the rectangle; and the three reasons the reference refuses an input.
enum class Region : std::uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Inside,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
  OutsideAboveLeft,
  OutsideAbove,
  OutsideAboveRight,
  OutsideLeft,
  OutsideRight,
  OutsideBelowLeft,
  OutsideBelow,
  OutsideBelowRight,
  ReadFailed,
  WidthNotPositive,
  HeightNotPositive,
};

inline constexpr std::size_t RegionCount = 20;

// Every region, in the order of the enumeration: the order of every report.
[[nodiscard]] std::span<const Region, RegionCount> AllRegions();

// The region's name in every report, e.g. "outside-above-left".
[[nodiscard]] std::string_view RegionName(Region region);

// Where the reference places `input`: a refused input by the first reason the
// reference refuses it (unreadable, then the width, then the height); a point
// left of the rectangle when x < left, right of it when x > right, above when
// y < top, below when y > bottom, the right and bottom edges wrapping around
// as the reference adds them.
[[nodiscard]] Region RegionOf(const locate_point::LocateInput& input);

// The region of a case's standard input, read as locate-point reads it.
[[nodiscard]] Region RegionOfInput(std::string_view input);

// The region of each case's input, in the order of `cases`, the inputs read
// side by side.
[[nodiscard]] std::vector<Region> RegionsOfCases(std::span<const TestCase> cases);

// An input made to fall in a region, for finding what inputs of that region
// expose.
struct Probe {
  std::string input;
  Region region = Region::Inside;
};

// Probes of every region over several rectangles: small ones, ones with
// negative coordinates, and ones at the ends of the 32-bit range whose edges
// wrap around. Each region has at least one; the order is fixed.
[[nodiscard]] const std::vector<Probe>& Probes();

// One region's line of the map: how many cases fall there and how many of
// them are wrong, what its valid cases expose, and what some probe of it
// exposes.
struct RegionRow {
  Region region = Region::Inside;
  std::size_t cases = 0;
  std::size_t wrong = 0;
  ExposureMask exposes = 0;
  ExposureMask wouldExpose = 0;
};

// Every region's row, in the order of AllRegions().
using RegionMap = std::array<RegionRow, RegionCount>;

// The implementations of `mask`, ascending.
[[nodiscard]] std::vector<int> ImplementationsOf(ExposureMask mask);

// What the runs of the probes found, one mask a probe of Probes() in each
// list, bit N - 1 for implementation N: what the probe exposes; whose
// exposure its runs not made leave unknown (everyone's when the reference's
// was not made); and, of parts merged, on whose the parts that made its runs
// differ. All empty when the probes were not run.
struct ProbeFindings {
  std::vector<ExposureMask> exposes;
  std::vector<ExposureMask> notMade;
  std::vector<ExposureMask> differing;
};

// The reference's answer in `runs` as a case would expect it: a position word,
// or empty for no output; nothing when its run did not exit with status 0
// having written one of these.
[[nodiscard]] std::optional<std::string> ReferenceRunAnswer(const CaseRuns& runs);

// What each probe exposes, runs[i] being the runs of Probes()[i], judged as a
// case is: when the reference's run gives an answer (ReferenceRunAnswer), the
// implementations whose run differs from it in its output, its end or its
// code. A run not made exposes nothing, and a probe whose reference run gives
// no answer (a time-out, a crash, a word of no position) exposes nothing, as
// a wrong case does not.
[[nodiscard]] std::vector<ExposureMask> ProbeExposures(std::span<const CaseRuns> runs);

// The implementations each probe leaves unknown for runs not made: those
// whose runs were not made, or all when the reference's was not; none when
// the reference's run gives no answer, which needs no other run.
[[nodiscard]] std::vector<ExposureMask> ProbeRunsNotMade(std::span<const CaseRuns> runs);

// What the probes found by `runs`, one a probe: ProbeExposures and
// ProbeRunsNotMade, differing in nothing.
[[nodiscard]] ProbeFindings FindingsOf(std::span<const CaseRuns> runs);

// What the parts of one run found of the probes together, each part's lists
// as long as the first's: a probe exposes an implementation when some part
// made its runs and every part that made them found it exposed; it leaves it
// not made when some part did not make them, and differing when the parts
// that made them disagree.
[[nodiscard]] ProbeFindings MergeFindings(std::span<const ProbeFindings> parts);

// The implementations some probe leaves unknown, for runs not made or parts
// that differ.
[[nodiscard]] ExposureMask UnknownToProbes(const ProbeFindings& probes);

// The map of `cases` scored as `score`: each region's cases, wrong cases and
// what its valid cases expose, and what its probes would expose by
// `probeExposes` (one mask a probe, or none when the probes were not run).
[[nodiscard]] RegionMap MapRegions(std::span<const TestCase> cases, const Score& score,
                                   std::span<const ExposureMask> probeExposes);

// The same map from the region of each case, `caseRegions[i]` that of the
// case scored as `score.cases[i]`, found as its input was read for its runs.
[[nodiscard]] RegionMap MapRegions(std::span<const Region> caseRegions, const Score& score,
                                   std::span<const ExposureMask> probeExposes);

// A region with a probe that exposes some implementation, and the first such
// probe of it.
struct ExposingProbe {
  Region region = Region::Inside;
  std::size_t probe = 0;  // into Probes()
};

// The regions with a probe exposing faulty implementation `impl`, in the
// order of AllRegions(), by `probeExposes` (one mask a probe of Probes()).
[[nodiscard]] std::vector<ExposingProbe> ProbesExposing(std::span<const ExposureMask> probeExposes, int impl);

// The reference's answer to `input`, as a case expects it: its position word,
// or empty for none.
[[nodiscard]] std::string ReferenceAnswer(std::string_view input);

}  // namespace locate_score

#endif  // SCORE_SCORING_REGIONS_H
