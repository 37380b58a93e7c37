// A run split into parts (--shard K/N), each written as the JSON report of its
// part with what it was cut from, and the parts put back together (merge).
#ifndef SCORE_WORKFLOWS_SHARD_H
#define SCORE_WORKFLOWS_SHARD_H

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "score/cases/case_file.h"
#include "score/scoring/each.h"
#include "score/reports/json_text.h"
#include "score/cli/options.h"
#include "score/scoring/results.h"

namespace locate_score {

// Items [begin, end) of a run.
struct ItemRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The items of `shard` among `count`: N runs in order, of sizes that differ
// by one at most, the larger last; a part of nothing when N > count.
[[nodiscard]] ItemRange PartOf(std::size_t count, Shard shard);

// A digest of the `paths` read and every case and error read from them into
// `files`, the same for the same files.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, std::span<const CaseFile> files);

// What a part was cut from: the whole run's cases and the options that shape
// its results.
struct PartOrigin {
  Shard shard;
  std::size_t items = 0;  // cases, or files with --each, in the whole run
  std::string fingerprint;
  const Options* options = nullptr;
};

// The part's JSON report: `report` with the member "shard" added. `parts`
// are the results it holds, one a file with --each.
[[nodiscard]] Json PartReport(Json report, const PartOrigin& origin,
                              std::span<const Results* const> parts);

// The parts' run put back together: its results, or with --each its files.
struct MergedRun {
  bool each = false;
  Results results;
  std::vector<FileResults> files;
};

// Reads the parts at `paths`, all N parts of one run in any order, and puts
// them together, each file's status by `minExposed`; or says why not.
[[nodiscard]] std::variant<MergedRun, std::string> MergeParts(std::span<const std::string> paths,
                                                              int minExposed);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_SHARD_H
