// Escaping text for XML and HTML.
#include "score/reports/xml_text.h"

#include <cstddef>

#include "score/util/utf8.h"

namespace locate_score {

namespace {

// Walks the text one UTF-8 sequence at a time. SequenceLength judges the bytes at a position;
// XmlText then copies a longer sequence whole, passes a single byte to AppendCharacter for
// escaping, or puts U+FFFD for what may not stand.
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
      // Only one byte is skipped, so a good character right after a bad byte survives; U+FFFE,
      // three bytes long, becomes three replacements.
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
  // XML allows neither U+FFFE nor U+FFFF.
  const Utf8Character character = FirstUtf8Character(text.substr(at));
  return character.code == 0xFFFE || character.code == 0xFFFF ? 0 : character.length;
}

void AppendCharacter(std::string& xml, char c) {
  switch (c) {
    case '&': xml += "&amp;"; return;
    case '<': xml += "&lt;"; return;
    case '>': xml += "&gt;"; return;
    case '"': xml += "&quot;"; return;
    case '\'': xml += "&apos;"; return;
    case '\n': xml += "&#10;"; return;
    case '\t': xml += "&#9;"; return;
    case '\r': xml += "&#13;"; return;
    default: break;
  }
  // Tab, line feed and carriage return have returned above, so what is left below 0x20 is
  // forbidden in XML.
  if (static_cast<unsigned char>(c) < 0x20) {
    xml += kReplacement;
  } else {
    xml += c;
  }
}

}  // namespace

}  // namespace locate_score
