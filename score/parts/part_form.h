// The form of a part of a run, as --shard K/N writes it and merge reads it: a
// header line of what the part was cut from, then a line a case (with --each,
// a line a file, each scored file's cases after it), its fields apart by tabs.
#ifndef SCORE_PARTS_PART_FORM_H
#define SCORE_PARTS_PART_FORM_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score/run/run_result.h"
#include "score/scoring/analysis.h"
#include "score/scoring/regions.h"

namespace locate_score {

// The versions of the form parts are written in, which merge reads only as
// its own: 1, and 2 for an --each part that lists files passed over as no
// case files, so that every other part reads as before.
inline constexpr std::uint64_t kPartVersion = 1;
inline constexpr std::uint64_t kPassedOverVersion = 2;

// What a part was cut from: which part of how many, the whole run's items
// and the options that shape its results. Written at the head of every part
// and read back from it.
struct PartHeader {
  std::uint64_t version = kPartVersion;  // of the form it was read in; a writer finds its own
  unsigned part = 1;
  unsigned parts = 1;
  std::size_t items = 0;  // cases, or files with --each, in the whole run
  std::string fingerprint;       // of the whole run's case files, the same in every part
  std::string linesFingerprint;  // of this part's lines after its header
  std::vector<std::string> files;  // as given on the command line
  bool each = false;
  std::optional<std::string> program;    // --program, as given
  std::string programDigest;             // of the program's file, with --program
  std::chrono::milliseconds timeout{};   // of a --program run; 0 without one
  double seconds = 0;                    // that the part's runs took
  ProbeFindings probes;                  // of the whole run, as this part's runs found them
};

// The items part `part` of `parts` holds of `items`: the parts in order, of
// sizes that differ by one at most, the larger last; a part of nothing when
// there are more parts than items.
struct ItemRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};
[[nodiscard]] ItemRange PartItems(std::size_t items, unsigned part, unsigned parts);

// The fields of a case's line before its runs spelled out: "c", the name, the
// file, the line, the input, the expected answer and the marks of its runs.
inline constexpr std::size_t kCaseFields = 7;
inline constexpr std::size_t kMostFields = kCaseFields + ImplCount;
// The bytes of the shortest line of a case: "c", six tabs, a digit, the marks
// and the line end.
inline constexpr std::size_t kShortestCaseLine = 1 + 6 + 1 + ImplCount + 1;
// The longest line of a part: a case's line is at most a case file's line
// escaped, and 14 runs of kKeptOutput bytes escaped.
inline constexpr std::size_t kMaxPartLine = std::size_t{16} << 20U;

// `bytes` as a field of a part holds them, UTF-8 text without a tab or line
// end: a backslash doubled, control bytes and bytes that are not UTF-8 as
// \xhh.
[[nodiscard]] std::string EscapedField(std::string_view bytes);

// The bytes of a field, its escapes undone; nothing when it holds an escape
// other than \\ and \xhh.
[[nodiscard]] std::optional<std::string> UnescapedField(std::string_view field);

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_FORM_H
