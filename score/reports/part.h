// The files of a study in parts: each part written as a line of what it was
// cut from and a line a case (or file), and the parts read back a line at a
// time and put together (merge).
#ifndef SCORE_REPORTS_PART_H
#define SCORE_REPORTS_PART_H

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "score/cases/case_digest.h"
#include "score/cases/case_file.h"
#include "score/scoring/each.h"
#include "score/scoring/results.h"
#include "score/util/expected.h"

namespace locate_score {

// A digest of the `paths` read and, of each file read into `files`, its cases
// or the first error that keeps it from being scored: what the parts carry,
// so that merge computes it again from the cases it puts together.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, std::span<const CaseFile> files);
// The same of `paths` read as one run without an error, `digest` that of all
// their cases.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, const Digest& digest);

// What a part was cut from: which part of how many, the whole run's cases
// and the options that shape its results.
struct PartOrigin {
  unsigned part = 1;
  unsigned parts = 1;
  std::size_t items = 0;  // cases, or files with --each, in the whole run
  std::string fingerprint;
  std::span<const std::string> files;  // as given on the command line
  bool each = false;
  std::optional<std::string> program;  // --program, as given
  std::chrono::milliseconds timeout{};  // of a --program run
  std::span<const ExposureMask> probeExposes;  // of the whole run, the same in every part
};

// Writes the part of `results`: its header line, then a line a case.
void WritePart(std::ostream& out, const Results& results, const PartOrigin& origin);

// Writes the part of an --each run: its header line, then a line a file,
// each scored file's cases after it.
void WriteEachPart(std::ostream& out, std::span<const FileResults> files, const PartOrigin& origin);

// The parts' run put back together: its results, or with --each its files.
struct MergedRun {
  bool each = false;
  Results results;
  std::vector<FileResults> files;
};

// Reads the parts at `paths`, all N parts of one run in any order, each on
// a thread, its cases straight into their places in the run, and puts them
// together, each file's status by `minExposed`; or says why not.
[[nodiscard]] Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed);

}  // namespace locate_score

#endif  // SCORE_REPORTS_PART_H
