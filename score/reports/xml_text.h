// Text for XML and HTML documents: markup escaped, and only characters XML
// allows.
#ifndef SCORE_REPORTS_XML_TEXT_H
#define SCORE_REPORTS_XML_TEXT_H

#include <string>
#include <string_view>

namespace locate_score {

// `text` for an element or a quoted attribute: & < > " ' as references, a
// line break in an attribute kept as &#10;, bytes that are not UTF-8 and
// control characters XML forbids as U+FFFD.
[[nodiscard]] std::string XmlText(std::string_view text);

}  // namespace locate_score

#endif  // SCORE_REPORTS_XML_TEXT_H
