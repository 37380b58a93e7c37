// Hexadecimal digits from one table, in either case.
#include "score/util/hex.h"

namespace locate_score {

std::string Hex(std::string_view bytes, HexLetters letters) {
  constexpr std::string_view kDigits = "0123456789abcdef0123456789ABCDEF";
  // The table holds the lower-case digits at 0 to 15 and the upper-case ones at 16 to 31.
  const std::string_view digits = kDigits.substr(letters == HexLetters::Upper ? 16 : 0, 16);
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) {
    // Where char is signed, 0xE9 would be negative and its shift no valid index; unsigned it gives
    // 14 and 9, "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += digits[byte >> 4U];
    hex += digits[byte & 0xFU];
  }
  return hex;
}

}  // namespace locate_score
