// What the rows of --each come to as a class, for the teacher: figures that
// add up to the rows, computed once for every report of them.
#ifndef SCORE_SCORING_CLASS_FIGURES_H
#define SCORE_SCORING_CLASS_FIGURES_H

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "score/run/run_result.h"
#include "score/scoring/each.h"
#include "score/scoring/regions.h"
#include "score/scoring/scoring.h"

namespace locate_score {

// Of the scored rows, how many expose a faulty implementation, how many
// leave it undecided and how many let it survive; the three add up to them.
struct ClassImplementation {
  std::size_t exposing = 0;
  std::size_t undecided = 0;
  std::size_t surviving = 0;
};

// Of the scored rows, how many have a case in a region and, of those, how
// many have a valid case there that exposes something; and the
// implementations some probe of the region exposes in some scored row's run
// (bit N - 1 for implementation N), none when the probes were not run.
struct ClassRegion {
  Region region = Region::Inside;
  std::size_t testing = 0;
  std::size_t exposing = 0;
  ExposureMask wouldExpose = 0;
};

// The class as a whole: every row is scored or not scored, and every scored
// row counts once in `byExposed`.
struct ClassFigures {
  std::size_t files = 0;
  std::size_t scored = 0;
  std::size_t notScored = 0;       // rows with an error
  std::size_t withWrongCases = 0;  // scored rows with a wrong case
  // implementations[N] for faulty implementation N; [0], the reference, stays empty.
  std::array<ClassImplementation, ImplCount> implementations{};
  std::array<ClassRegion, RegionCount> regions{};  // in the order of AllRegions()
  // byExposed[K]: the scored rows that expose K implementations, 0 to 13.
  std::array<std::size_t, FaultyCount + 1> byExposed{};
};

// Whether row `file` exposes faulty implementation `impl`: nothing for a row
// not scored or an implementation its runs not made leave undecided.
[[nodiscard]] std::optional<bool> RowExposes(const FileResults& file, int impl);

// The figures of the rows `files`; all zero for no row.
[[nodiscard]] ClassFigures ClassFiguresOf(std::span<const FileResults> files);

// Faulty implementations 1 to 13, the fewest rows exposing first, ties in
// number order.
[[nodiscard]] std::vector<int> LeastExposedFirst(const ClassFigures& figures);

// The regions where no row has a case, in the order of AllRegions().
[[nodiscard]] std::vector<Region> RegionsUntested(const ClassFigures& figures);

}  // namespace locate_score

#endif  // SCORE_SCORING_CLASS_FIGURES_H
