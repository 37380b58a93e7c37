// Reading UTF-8 one character at a time, for the reports and the case files
// that keep well-formed text as it is and mark what is not, and the
// characters kept off a terminal.
#ifndef SCORE_UTIL_UTF8_H
#define SCORE_UTIL_UTF8_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace locate_score {

// One character at the start of some bytes: its length and its code point;
// a length of 0 where the bytes are not well-formed UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF), and
// then in `illFormed` how many bytes one U+FFFD stands for: the lead alone,
// or the lead and the continuation bytes that fit it before the first that
// does not.
struct Utf8Character {
  std::size_t length = 0;
  char32_t code = 0;
  std::size_t illFormed = 0;
};

namespace utf8 {

// What a lead byte starts: the length of its sequence (0 for a byte no
// well-formed one starts with), its bits of the code point, and the range of
// the second byte, narrowed against overlong forms, surrogates and code
// points past U+10FFFF.
struct Lead {
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

[[nodiscard]] constexpr Lead LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1FU};
  if (lead == 0xE0) return {3, lead & 0x0FU, 0xA0};
  if (lead == 0xED) return {3, lead & 0x0FU, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, lead & 0x0FU};
  if (lead == 0xF0) return {4, lead & 0x07U, 0x90};
  if (lead == 0xF4) return {4, lead & 0x07U, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, lead & 0x07U};
  return {};
}

}  // namespace utf8

[[nodiscard]] constexpr Utf8Character FirstUtf8Character(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) return {1, first};
  utf8::Lead lead = utf8::LeadOf(first);
  if (lead.length == 0) return {0, 0, 1};
  for (std::size_t k = 1; k < lead.length; ++k) {
    const unsigned char next = k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0;
    if (next < lead.low || next > lead.high) return {0, 0, k};
    lead.code = (lead.code << 6U) | (next & 0x3FU);
    lead.low = 0x80;
    lead.high = 0xBF;
  }
  return {lead.length, lead.code};
}

// The characters escaped beside the C0 and C1 controls in what goes to a
// terminal: the bidirectional controls, which reorder the text shown around
// them, and the line and paragraph separators, which break its line.
inline constexpr std::array<char32_t, 14> kReorderingCharacters = {
    0x061C, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069,
};

// Whether a terminal would act on the character `code` rather than show it:
// a C0 control, DEL, a C1 control, or one of kReorderingCharacters.
[[nodiscard]] constexpr bool IsTerminalControl(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return true;
  return std::ranges::find(kReorderingCharacters, code) != kReorderingCharacters.end();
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
