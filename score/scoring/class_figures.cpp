// The class figures of the rows of --each.
#include "score/scoring/class_figures.h"

#include <algorithm>
#include <numeric>

#include "score/scoring/verdicts.h"

namespace locate_score {

namespace {

// Tallies many files' results into one set of class figures. A single pass counts files with an
// error apart, and each scored file adds to the region, exposed-count and implementation tallies.
// The sorting and the untested-region list only read those figures, so they come after the pass.
void CountRow(ClassFigures& figures, const Results& results);

}  // namespace

// Empty has two causes, a file error or an undecided verdict; ClassFiguresOf skips files with
// errors first, so there it means undecided.
std::optional<bool> RowExposes(const FileResults& file, int impl) {
  if (!file.error.empty()) return std::nullopt;
  const ImplVerdict verdict = file.results.verdicts[ImplIndex(impl)];
  if (verdict == ImplVerdict::Undecided) return std::nullopt;
  return verdict == ImplVerdict::Exposed;
}

ClassFigures ClassFiguresOf(std::span<const FileResults> files) {
  ClassFigures figures;
  // Named before any file is read, so RegionsUntested can report regions even for an empty span.
  for (std::size_t i = 0; i < RegionCount; ++i) figures.regions[i].region = AllRegions()[i];
  figures.files = files.size();
  for (const FileResults& file : files) {
    if (!file.error.empty()) {
      ++figures.notScored;
      continue;
    }
    ++figures.scored;
    CountRow(figures, file.results);
    for (int impl = 1; impl < ImplCount; ++impl) {
      const std::optional<bool> exposes = RowExposes(file, impl);
      ClassImplementation& counts = figures.implementations[ImplIndex(impl)];
      // Exactly one of the three counts rises per scored file: empty adds 0, 1, 0 and false adds
      // 0, 0, 1.
      counts.exposing += exposes.value_or(false) ? 1U : 0U;
      counts.undecided += exposes ? 0U : 1U;
      counts.surviving += exposes.has_value() && !*exposes ? 1U : 0U;
    }
  }
  return figures;
}

std::vector<int> LeastExposedFirst(const ClassFigures& figures) {
  std::vector<int> impls(FaultyCount);
  std::iota(impls.begin(), impls.end(), 1);
  // Stability keeps ties in ascending number: counts 4, 0, 4 for 1 to 3 order them 2, 1, 3.
  std::ranges::stable_sort(impls, {}, [&](int impl) { return figures.implementations[ImplIndex(impl)].exposing; });
  return impls;
}

std::vector<Region> RegionsUntested(const ClassFigures& figures) {
  std::vector<Region> untested;
  for (const ClassRegion& row : figures.regions) {
    if (row.testing == 0) untested.push_back(row.region);
  }
  return untested;
}

namespace {

// A scored row's wrong cases, its count exposed, the regions it tests and
// what their probes expose.
void CountRow(ClassFigures& figures, const Results& results) {
  figures.withWrongCases += results.score.wrongCount > 0 ? 1U : 0U;
  ++figures.byExposed.at(static_cast<std::size_t>(results.score.exposedCount));
  for (std::size_t i = 0; i < RegionCount; ++i) {
    const RegionRow& row = results.regions[i];
    figures.regions[i].testing += row.cases > 0 ? 1U : 0U;
    figures.regions[i].exposing += row.cases > 0 && row.exposes != 0 ? 1U : 0U;
    // A union over the scored files, taken even where the row has no cases.
    figures.regions[i].wouldExpose |= row.wouldExpose;
  }
}

}  // namespace

}  // namespace locate_score
