// The parts of a run put back together: each part read and checked against
// the others, its cases in their places in the whole run.
#ifndef SCORE_PARTS_MERGE_H
#define SCORE_PARTS_MERGE_H

#include <span>
#include <string>
#include <vector>

#include "score/scoring/each.h"
#include "score/scoring/results.h"
#include "score/util/expected.h"

namespace locate_score {

// The parts' run put back together: its results, or with --each its files.
struct MergedRun {
  bool each = false;
  Results results;
  std::vector<FileResults> files;
};

// Reads the parts at `paths`, all N parts of one run in any order, each on
// a thread, its cases straight into their places in the run, and puts them
// together, each file's status by `minExposed`, the run's analyses and map
// made where `shown` asks (a file's of --each always); or says why not.
[[nodiscard]] Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed,
                                             ResultsShown shown = {});

}  // namespace locate_score

#endif  // SCORE_PARTS_MERGE_H
