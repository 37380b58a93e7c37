// Scoring and analysing a run's results once, and deciding what they mean.
#include "score/scoring/results.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace locate_score {

namespace {

// Gathers the cases, their runs and the score into one Results, from which the verdicts and the
// exit status are decided. Collect fills the fields in order of need: the score first, then the
// cases with missing runs, then the missing runs of each implementation. The helpers read the
// half-filled Results, so moving a step up would make them work on empty fields.
std::vector<std::size_t> CasesWithRunsNotMade(const Results& results);
std::size_t RunsNotMade(const Results& results, std::size_t impl);
std::vector<std::vector<std::size_t>> CasesByFile(const std::vector<TestCase>& cases);

}  // namespace

Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed,
                std::vector<ExposureMask> probeExposes) {
  Results results;
  results.cases = std::move(cases);
  results.runs = std::move(runs);
  results.minExposed = minExposed;
  results.score = ScoreRuns(results.cases, results.runs);
  results.analysis = Analyse(results.score);
  results.casesNotMade = CasesWithRunsNotMade(results);
  results.caseFiles = CasesByFile(results.cases);
  // Must come before MapRegions, which reads the masks from `results`, the parameter having been
  // moved from.
  results.probeExposes = std::move(probeExposes);
  results.regions = MapRegions(results.cases, results.score, results.probeExposes);
  const bool tolerated = MeetsMinExposed(results.score, minExposed);
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    results.runsNotMade[impl] = RunsNotMade(results, impl);
    // Exposure comes first, as one valid case settles it whatever runs are missing. Without it a
    // missing run leaves the matter open, and only a complete record can be tolerated or survive.
    results.verdicts[impl] = results.score.exposed[impl]     ? ImplVerdict::Exposed
                             : results.runsNotMade[impl] > 0 ? ImplVerdict::Undecided
                             : tolerated                     ? ImplVerdict::Tolerated
                                                             : ImplVerdict::Survives;
  }
  results.status = StatusOf(results.score, minExposed);
  return results;
}

std::size_t CountOf(const Results& results, ImplVerdict verdict) {
  // Skips entry 0, the reference's, which holds a default value that would otherwise be counted.
  return static_cast<std::size_t>(
      std::count(results.verdicts.begin() + 1, results.verdicts.end(), verdict));
}

namespace {

std::vector<std::size_t> CasesWithRunsNotMade(const Results& results) {
  std::vector<std::size_t> cases;
  if (results.score.notMadeCount == 0) return cases;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const bool notMade = results.runs[i].EndedMask(RunEnd::NotStarted) != 0;
    // A wrong case is left out, because the score does not need its other runs.
    if (results.score.cases[i].verdict != CaseVerdict::Wrong && notMade) cases.push_back(i);
  }
  return cases;
}

std::size_t RunsNotMade(const Results& results, std::size_t impl) {
  std::size_t count = 0;
  // Reads casesNotMade, which must be filled by now.
  for (const std::size_t i : results.casesNotMade) {
    const bool notMade = (results.runs[i].EndedMask(RunEnd::NotStarted) & (1U << impl)) != 0;
    // An unscored case counts for each implementation, even one whose own run was made, as there
    // is no reference run to judge it by. The || keeps it to one a case.
    count += results.score.cases[i].verdict == CaseVerdict::Unscored || notMade;
  }
  return count;
}

std::vector<std::vector<std::size_t>> CasesByFile(const std::vector<TestCase>& cases) {
  std::vector<std::vector<std::size_t>> files;
  std::map<std::string_view, std::size_t> fileIndex;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A new name gets the next free index. Files a, b, a give {0, 2} and {1}, so cases of one file
    // need not be adjacent.
    const auto [at, added] = fileIndex.try_emplace(cases[i].file, files.size());
    if (added) files.emplace_back();
    files[at->second].push_back(i);
  }
  return files;
}

}  // namespace

}  // namespace locate_score
