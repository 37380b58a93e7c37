// The pieces of a part's form that its writer and its reader share.
#include "score/parts/part_form.h"

#include "score/util/hex.h"
#include "score/util/utf8.h"

namespace locate_score {

namespace {

// The value of a digit of \xhh, which a part writes in lower case only.
std::optional<int> LowerHexDigit(char c) {
  if (c >= 'A' && c <= 'F') return std::nullopt;
  return HexDigit(c);
}

// The byte of `text` that starts "xhh", or nothing.
std::optional<char> EscapedByte(std::string_view text) {
  if (text.size() < 3 || text[0] != 'x') return std::nullopt;
  const std::optional<int> high = LowerHexDigit(text[1]);
  const std::optional<int> low = LowerHexDigit(text[2]);
  if (!high || !low) return std::nullopt;
  return static_cast<char>(*high * 16 + *low);
}

}  // namespace

ItemRange PartItems(std::size_t items, unsigned part, unsigned parts) {
  return {items * (part - 1) / parts, items * part / parts};
}

std::string EscapedField(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    const std::size_t length = byte < 0x80 ? 1 : FirstUtf8Character(bytes).length;
    if (byte == '\\') {
      text += "\\\\";
    } else if (length == 0 || byte < 0x20 || byte == 0x7f) {
      text += HexEscape(static_cast<char>(byte), HexLetters::Lower);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length - 1);
    }
    bytes.remove_prefix(1);
  }
  return text;
}

std::optional<std::string> UnescapedField(std::string_view field) {
  if (field.find('\\') == std::string_view::npos) return std::string(field);
  std::string bytes;
  bytes.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      bytes += field[i];
    } else if (i + 1 < field.size() && field[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (const std::optional<char> byte = EscapedByte(field.substr(i + 1))) {
      bytes += *byte;
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace locate_score
