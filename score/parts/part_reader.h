// Reading a part of a run: its header first, for the checks of the parts
// against each other, then its lines, each checked, its cases straight into
// their places in the whole run.
#ifndef SCORE_PARTS_PART_READER_H
#define SCORE_PARTS_PART_READER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "score/cases/case_digest.h"
#include "score/cases/case_file.h"
#include "score/parts/fingerprint.h"
#include "score/parts/part_form.h"
#include "score/run/run_result.h"
#include "score/scoring/each.h"
#include "score/util/expected.h"

namespace locate_score {

// What a part holds: with --each its files, else the number of its cases
// and their digest, the cases themselves in the whole run's slots for them.
struct PartContent {
  std::vector<FileResults> files;
  std::size_t cases = 0;
  Digest digest;
  LinesFingerprint lines;  // of the lines after the header, as read
};

// A part as read and checked: where it is, what it says it was cut from, and
// its content.
struct Part {
  std::string path;
  std::string shown;  // the path as messages name it, escaped
  std::uint64_t headerHash = 0;  // of its header line, to tell a part changed since
  std::uint64_t size = 0;  // in bytes, when its header was read
  PartHeader header;
  PartContent content;
};

// Where the cases of a part go as it is read: the slots its place in the run
// gives it, which may be fewer than it holds.
struct CaseSlots {
  std::span<TestCase> cases;
  std::span<CaseRuns> runs;
};

// The part at `path` with its header read and checked, its content not yet;
// or why not, the path escaped.
[[nodiscard]] Expected<Part> ReadPartHead(const std::string& path);

// Reads the lines of `part` after its header, once its header is the one
// read before: its cases into `slots`, its files into its content; or why
// not.
[[nodiscard]] Expected<void> ReadPartBody(Part& part, CaseSlots slots);

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_READER_H
