// Hexadecimal digits from one table, in either case.
#include "score/util/hex.h"

namespace locate_score {

std::string Hex(std::string_view bytes, HexLetters letters) {
  constexpr std::string_view kDigits = "0123456789abcdef0123456789ABCDEF";
  // The table holds the lower-case digits first and the upper-case ones from place 16, so a
  // digit's value indexes either half.
  const std::string_view digits = kDigits.substr(letters == HexLetters::Upper ? 16 : 0, 16);
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) {
    // Where char is signed, 0xFF would be -1 without this cast, and its shifted value would index
    // far outside the sixteen digits.
    const auto byte = static_cast<unsigned char>(c);
    hex += digits[byte >> 4U];
    hex += digits[byte & 0xFU];
  }
  return hex;
}

std::string HexEscape(char byte, HexLetters letters) { return "\\x" + Hex(std::string_view(&byte, 1), letters); }

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace locate_score
