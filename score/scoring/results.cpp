// Scoring and analysing a run's results once, and deciding what they mean.
#include "score/scoring/results.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>

#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

std::vector<std::size_t> CasesWithRunsNotMade(const Results& results);
std::size_t RunsNotMade(const Results& results, std::size_t impl);
std::vector<FileCases> CasesByFile(const std::vector<TestCase>& cases);
// Fills out the probes' lists and counts the probes the map lacks.
void CountProbeGaps(Results& results);

}  // namespace

// The steps build on one another: the score comes before the cases with runs not made, those
// before the count for each implementation, and the probes before the map that uses them.
Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed,
                ProbeFindings probes, ResultsShown shown, std::span<const Region> caseRegions) {
  Results results;
  // From here on the cases and runs are read through `results`, as the parameters have been moved
  // from.
  results.cases = std::move(cases);
  results.runs = std::move(runs);
  results.minExposed = minExposed;
  results.score = ScoreRuns(results.cases, results.runs);
  if (shown.analyses) results.analysis = Analyse(results.score);
  results.casesNotMade = CasesWithRunsNotMade(results);
  results.caseFiles = CasesByFile(results.cases);
  results.probes = std::move(probes);
  if (shown.regions) {
    // Regions the caller already has spare a second reading of every input; an empty span means
    // they are still to be found.
    results.regions = caseRegions.empty() ? MapRegions(results.cases, results.score, results.probes.exposes)
                                          : MapRegions(caseRegions, results.score, results.probes.exposes);
  }
  // This writes the probe counts into the score, so it comes before StatusOf is given that score.
  CountProbeGaps(results);
  const bool tolerated = MeetsMinExposed(results.score, minExposed);
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    results.runsNotMade[impl] = RunsNotMade(results, impl);
    // The order is the precedence. One exposing case settles an implementation even if other runs
    // of it are missing, while missing runs keep an unexposed one from being called surviving or
    // tolerated.
    results.verdicts[impl] = results.score.exposed[impl]     ? ImplVerdict::Exposed
                             : results.runsNotMade[impl] > 0 ? ImplVerdict::Undecided
                             : tolerated                     ? ImplVerdict::Tolerated
                                                             : ImplVerdict::Survives;
  }
  results.status = StatusOf(results.score, minExposed);
  return results;
}

// Past the last stretch the place is 0, so stepping off the last case gives the same state as an
// iterator made for the end.
FileCases::Iterator::Iterator(const std::vector<Stretch>* stretches, std::size_t stretch)
    : stretches_(stretches), stretch_(stretch), place_(stretch < stretches->size() ? (*stretches)[stretch].first : 0) {}

FileCases::Iterator& FileCases::Iterator::operator++() {
  // Stretches run from `first` up to but not including `last` and must not be empty, since a place
  // is used before it is checked against `last`.
  if (++place_ < (*stretches_)[stretch_].last) return *this;
  *this = Iterator(stretches_, stretch_ + 1);
  return *this;
}

FileCases::Iterator FileCases::Iterator::operator++(int) {
  Iterator before = *this;
  ++*this;
  return before;
}

void FileCases::Add(std::size_t first, std::size_t last) {
  // Touching stretches become one, so a file cut by a block boundary, as 0 to 65536 and 65536 to
  // 70000, is held as 0 to 70000.
  if (!stretches_.empty() && stretches_.back().last == first) {
    stretches_.back().last = last;
  } else {
    stretches_.push_back({first, last});
  }
  size_ += last - first;
}

std::size_t CountOf(const Results& results, ImplVerdict verdict) {
  // The count starts at 1 because place 0 is the reference, which gets no verdict.
  return static_cast<std::size_t>(
      std::count(results.verdicts.begin() + 1, results.verdicts.end(), verdict));
}

namespace {

std::vector<std::size_t> CasesWithRunsNotMade(const Results& results) {
  std::vector<std::size_t> cases;
  if (results.score.notMadeCount == 0) return cases;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const bool notMade = results.runs[i].EndedMask(RunEnd::NotStarted) != 0;
    // A wrong case is left out, as no further run of it could expose anything.
    if (results.score.cases[i].verdict != CaseVerdict::Wrong && notMade) cases.push_back(i);
  }
  return cases;
}

std::size_t RunsNotMade(const Results& results, std::size_t impl) {
  std::size_t count = 0;
  for (const std::size_t i : results.casesNotMade) {
    const bool notMade = (results.runs[i].EndedMask(RunEnd::NotStarted) & (1U << impl)) != 0;
    // An unscored case counts against every implementation, even one whose own run was made, since
    // without a score that run decides nothing.
    count += results.score.cases[i].verdict == CaseVerdict::Unscored || notMade;
  }
  return count;
}

void CountProbeGaps(Results& results) {
  ProbeFindings& probes = results.probes;
  // The new elements are empty masks, so all three lists have one mask a probe afterwards. The
  // counts below are of probes with some gap, not of implementations.
  probes.notMade.resize(probes.exposes.size());
  probes.differing.resize(probes.exposes.size());
  const auto lacking = [](const std::vector<ExposureMask>& masks) {
    return static_cast<std::size_t>(std::count_if(masks.begin(), masks.end(), [](ExposureMask m) { return m != 0; }));
  };
  results.score.probesNotMade = lacking(probes.notMade);
  results.score.probesDiffering = lacking(probes.differing);
  results.unknownToProbes = UnknownToProbes(probes);
}

// Cases come a file at a time, so each block of cases finds the stretches
// of cases of one file side by side; the stretches are given their files in
// order.
std::vector<FileCases> CasesByFile(const std::vector<TestCase>& cases) {
  constexpr std::size_t kCasesABlock = std::size_t{1} << 16;
  std::vector<std::vector<FileCases::Stretch>> blocks(BlockCount(cases.size(), kCasesABlock));
  RunBlocksSideBySide(cases.size(), kCasesABlock, [&](std::size_t k, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      // A block opens a stretch at its first case without looking at the case before, which
      // belongs to another block or, at 0, does not exist.
      if (i == first || cases[i].File() != cases[i - 1].File()) blocks[k].push_back({i, i});
      blocks[k].back().last = i + 1;
    }
  });
  std::vector<FileCases> files;
  std::map<std::string_view, std::size_t> fileIndex;
  for (const std::vector<FileCases::Stretch>& block : blocks) {
    for (const FileCases::Stretch& stretch : block) {
      // A file gets its place when it is first met, so the result is in order of first appearance
      // and not in the map's order of names. A file met again later adds a stretch to its existing
      // entry.
      const auto [at, added] = fileIndex.try_emplace(cases[stretch.first].File(), files.size());
      if (added) files.emplace_back();
      files[at->second].Add(stretch.first, stretch.last);
    }
  }
  return files;
}

}  // namespace

}  // namespace locate_score
