// Digests of cases: what a part of a run and the merge of the parts both
// compute of the cases, to tell that the parts were cut from the same files.
#ifndef SCORE_CASES_CASE_DIGEST_H
#define SCORE_CASES_CASE_DIGEST_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace locate_score {

class TestCase;

// A digest of a run of values, made so that the digests of runs one after
// the other give the digest of the whole: each value is added as
// digest * kDigestFactor + value, modulo 2^64.
struct Digest {
  std::uint64_t sum = 0;
  std::uint64_t factor = 1;  // kDigestFactor to the number of values added

  void Add(std::uint64_t value);
  // This digest followed by `next`.
  void Append(const Digest& next);
};

// The digest's sum in hexadecimal, lower case, the highest byte first.
[[nodiscard]] std::string HexOf(const Digest& digest);

// The 64-bit FNV-1a hash of `texts`, each ended by a zero byte.
[[nodiscard]] std::uint64_t HashOf(std::initializer_list<std::string_view> texts);

// The hash of a case of `file` at `line`, from its name, input and answer.
[[nodiscard]] std::uint64_t CaseHash(std::string_view file, std::size_t line, std::string_view name,
                                     std::string_view input, std::string_view expected);

// The digest of `cases`, one hash a case.
[[nodiscard]] Digest DigestOf(std::span<const TestCase> cases);

// CaseHash, the hash of a file's name made once for the cases of that file
// that follow one another.
class CaseHasher {
 public:
  [[nodiscard]] std::uint64_t operator()(std::string_view file, std::size_t line, std::string_view name,
                                         std::string_view input, std::string_view expected);
  [[nodiscard]] std::uint64_t operator()(const TestCase& c);

 private:
  std::string file_;
  std::uint64_t fileHash_ = 0;
  bool hashed_ = false;
};

}  // namespace locate_score

#endif  // SCORE_CASES_CASE_DIGEST_H
