// Digests of cases, a hash a case.
#include "score/cases/case_digest.h"

#include <array>
#include <charconv>

#include "score/cases/case_file.h"
#include "score/util/hex.h"

namespace locate_score {

namespace {

// Each case is hashed over its file name, line number, name, input and expected answer, and those
// hashes are folded in order into a Digest. Hashing the file name first lets CaseHasher keep that
// state and carry on from it for the next case of the same file, with the same result as CaseHash.
constexpr std::uint64_t kDigestFactor = 1099511628211ULL;  // the 64-bit FNV prime
constexpr std::uint64_t kHashStart = 14695981039346656037ULL;  // the 64-bit FNV offset basis

// `hash` carried on over `texts`, each ended by a zero byte.
std::uint64_t HashOn(std::uint64_t hash, std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * kDigestFactor;
    // The zero byte's XOR changes nothing, so only the multiplication is left; it keeps "ab", "c"
    // apart from "a", "bc".
    hash *= kDigestFactor;
  }
  return hash;
}

// The rest of a case's hash, after that of its file's name.
std::uint64_t CaseHashAfter(std::uint64_t fileHash, std::size_t line, std::string_view name,
                            std::string_view input, std::string_view expected) {
  // A 64-bit line number has at most 20 digits, so to_chars cannot run out of room.
  std::array<char, 24> digits{};
  const char* end = std::to_chars(digits.begin(), digits.end(), line).ptr;
  const std::string_view number(digits.data(), static_cast<std::size_t>(end - digits.data()));
  return HashOn(fileHash, {number, name, input, expected});
}

}  // namespace

void Digest::Add(std::uint64_t value) {
  sum = sum * kDigestFactor + value;
  factor *= kDigestFactor;
}

void Digest::Append(const Digest& next) {
  // With F for kDigestFactor, a followed by (b, c) gives a * F^2 + (b * F + c), the sum that
  // adding a, b and c in turn gives.
  sum = sum * next.factor + next.sum;
  factor *= next.factor;
}

std::string HexOf(const Digest& digest) {
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((digest.sum >> shift) & 0xFFU);
  return Hex(bytes, HexLetters::Lower);
}

std::uint64_t HashOf(std::initializer_list<std::string_view> texts) { return HashOn(kHashStart, texts); }

std::uint64_t CaseHash(std::string_view file, std::size_t line, std::string_view name, std::string_view input,
                       std::string_view expected) {
  return CaseHashAfter(HashOf({file}), line, name, input, expected);
}

std::uint64_t CaseHasher::operator()(std::string_view file, std::size_t line, std::string_view name,
                                     std::string_view input, std::string_view expected) {
  // Without hashed_, a first file with an empty name would match the empty file_ and use the unset
  // fileHash_.
  if (!hashed_ || file != file_) {
    file_ = file;
    fileHash_ = HashOf({file});
    hashed_ = true;
  }
  return CaseHashAfter(fileHash_, line, name, input, expected);
}

std::uint64_t CaseHasher::operator()(const TestCase& c) {
  return (*this)(c.File(), c.Line(), c.Name(), c.Input(), c.Expected());
}

Digest DigestOf(std::span<const TestCase> cases) {
  Digest digest;
  CaseHasher hash;
  for (const TestCase& c : cases) digest.Add(hash(c));
  return digest;
}

}  // namespace locate_score
