// The fingerprint a part carries of the run it was cut from, so that merge
// computes it again of the cases the parts hold and refuses parts of other
// case files.
#ifndef SCORE_PARTS_FINGERPRINT_H
#define SCORE_PARTS_FINGERPRINT_H

#include <span>
#include <string>
#include <string_view>

#include "score/cases/case_digest.h"
#include "score/cases/case_file.h"

namespace locate_score {

// What a fingerprint covers of one file of an --each run: its cases, or the
// first error that kept it from being scored.
struct FingerprintItem {
  std::span<const TestCase> cases;
  std::string error;
};

// The fingerprint of an --each run of `paths`, each file read into `items`.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, std::span<const FingerprintItem> items);
// The same, each file as read into `files`.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, std::span<const CaseFile> files);

// What a fingerprint covers of a file of an --each run read but not kept:
// the digest of its cases, or the first error that kept it from being scored.
struct FileDigest {
  Digest cases;
  std::string error;
};
// The same, each file given by its digest.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, std::span<const FileDigest> files);
// The fingerprint of `paths` read as one run without an error, `digest` that
// of all their cases.
[[nodiscard]] std::string Fingerprint(std::span<const std::string> paths, const Digest& digest);

// The fingerprint of a part's lines after its header, as written: the
// writer's and merge's, taken a line at a time, so that a part edited since
// it was written is told. It guards against slips, not a forger.
class LinesFingerprint {
 public:
  // Takes the next line, without its line end.
  void Add(std::string_view line) { digest_.Add(HashOf({line})); }
  [[nodiscard]] std::string Text() const;

 private:
  Digest digest_;
};

}  // namespace locate_score

#endif  // SCORE_PARTS_FINGERPRINT_H
