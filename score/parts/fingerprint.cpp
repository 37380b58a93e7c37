// The fingerprint of a run's case files: a digest of the paths, then of each
// file's cases and error; and that of a part's lines; in hexadecimal.
#include "score/parts/fingerprint.h"

#include <cstddef>
#include <vector>

namespace locate_score {

namespace {

// The fingerprint of `paths`, then each item in turn: the digest of its
// cases, given, and its error; in hexadecimal.
std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items,
                          std::span<const Digest> digests) {
  Digest digest;
  digest.Add(14695981039346656037ULL);
  for (const std::string& path : paths) digest.Add(HashOf({path}));
  for (std::size_t i = 0; i < items.size(); ++i) {
    digest.Append(digests[i]);
    if (!items[i].error.empty()) digest.Add(HashOf({items[i].error}));
    digest.Add(HashOf({"end of file"}));
  }
  return HexOf(digest);
}

}  // namespace

std::string Fingerprint(std::span<const std::string> paths, std::span<const FingerprintItem> items) {
  std::vector<Digest> digests;
  digests.reserve(items.size());
  for (const FingerprintItem& item : items) digests.push_back(DigestOf(item.cases));
  return FingerprintOf(paths, items, digests);
}

std::string Fingerprint(std::span<const std::string> paths, std::span<const CaseFile> files) {
  std::vector<FingerprintItem> items;
  items.reserve(files.size());
  for (const CaseFile& file : files) {
    if (file.errors.empty()) {
      items.push_back({file.cases, ""});
    } else {
      items.push_back({{}, Describe(file.errors.front())});
    }
  }
  return Fingerprint(paths, items);
}

std::string Fingerprint(std::span<const std::string> paths, std::span<const FileDigest> files) {
  std::vector<FingerprintItem> items;
  std::vector<Digest> digests;
  items.reserve(files.size());
  digests.reserve(files.size());
  for (const FileDigest& file : files) {
    items.push_back({{}, file.error});
    digests.push_back(file.cases);
  }
  return FingerprintOf(paths, items, digests);
}

std::string Fingerprint(std::span<const std::string> paths, const Digest& digest) {
  const FingerprintItem all{{}, ""};
  return FingerprintOf(paths, {&all, 1}, {&digest, 1});
}

std::string LinesFingerprint::Text() const { return HexOf(digest_); }

}  // namespace locate_score
