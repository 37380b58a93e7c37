// Reading UTF-8 one character at a time, for the reports and the case files
// that keep well-formed text as it is and mark what is not.
#ifndef SCORE_UTIL_UTF8_H
#define SCORE_UTIL_UTF8_H

#include <cstddef>
#include <string_view>

namespace locate_score {

// One character at the start of some bytes: its length and its code point;
// a length of 0 where the bytes are not well-formed UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
struct Utf8Character {
  std::size_t length = 0;
  char32_t code = 0;
};

[[nodiscard]] constexpr Utf8Character FirstUtf8Character(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    code = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    code = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    code = lead & 0x07U;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0U) != 0x80U) return {};
    code = (code << 6U) | (next & 0x3FU);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? Utf8Character{length, code} : Utf8Character{};
}

// How many characters `bytes` holds, a byte that is not well-formed UTF-8
// counted as one: the columns a terminal gives text of most scripts.
[[nodiscard]] constexpr std::size_t Utf8Width(std::string_view bytes) {
  std::size_t width = 0;
  while (!bytes.empty()) {
    const std::size_t length = FirstUtf8Character(bytes).length;
    bytes.remove_prefix(length == 0 ? 1 : length);
    ++width;
  }
  return width;
}

}  // namespace locate_score

#endif  // SCORE_UTIL_UTF8_H
