// Escaping text for XML and HTML.
#include "score/xml_text.h"

#include <cstddef>

namespace locate_score {

namespace {

// Turns any run of bytes into text fit for XML or HTML content and quoted attributes. XmlText
// walks the input once, asking SequenceLength how many bytes make up the next character. Longer
// sequences are copied whole, single ASCII bytes go through AppendCharacter, and a byte that
// starts no acceptable sequence becomes U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at `text[at]`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at);
void AppendCharacter(std::string& xml, char c);

}  // namespace

std::string XmlText(std::string_view text) {
  std::string xml;
  xml.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      xml += kReplacement;
      // One byte is skipped, not the length the lead byte promised, so "\xC3<" gives U+FFFD and
      // then "&lt;".
      ++at;
    } else if (length == 1) {
      AppendCharacter(xml, text[at]);
      ++at;
    } else {
      xml += text.substr(at, length);
      at += length;
    }
  }
  return xml;
}

namespace {

std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned int code = 0;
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
    return 0;
  }
  // Keeps text[at + i] below within the view when a sequence is cut off at the end.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0U) != 0x80U) return 0;
    code = (code << 6U) | (next & 0x3FU);
  }
  // Overlong forms, surrogates, beyond U+10FFFF and U+FFFE/U+FFFF are refused.
  constexpr unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The limit is picked by length: C0 80 decodes to 0, below 0x80, and is refused.
  const bool valid = code >= kSmallest[length] && code <= 0x10FFFF &&
                     (code < 0xD800 || code > 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
  return valid ? length : 0;
}

void AppendCharacter(std::string& xml, char c) {
  switch (c) {
    case '&': xml += "&amp;"; return;
    case '<': xml += "&lt;"; return;
    case '>': xml += "&gt;"; return;
    case '"': xml += "&quot;"; return;
    case '\'': xml += "&apos;"; return;
    // Written as references because an XML parser turns literal line ends and tabs in attribute
    // values into spaces.
    case '\n': xml += "&#10;"; return;
    case '\t': xml += "&#9;"; return;
    case '\r': xml += "&#13;"; return;
    default: break;
  }
  // XML 1.0 forbids the remaining control characters even as references.
  if (static_cast<unsigned char>(c) < 0x20) {
    xml += kReplacement;
  } else {
    xml += c;
  }
}

}  // namespace

}  // namespace locate_score
