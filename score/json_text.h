// JSON as the reports write it: bytes that are not UTF-8 become U+FFFD rather
// than an exception.
#ifndef SCORE_JSON_TEXT_H
#define SCORE_JSON_TEXT_H

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace locate_score {

// Members keep the order they were written in.
using Json = nlohmann::ordered_json;

// The document indented by two, and a line end.
inline void WriteJsonDocument(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// `text` as a JSON string on one line, quotes included.
inline std::string JsonString(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace locate_score

#endif  // SCORE_JSON_TEXT_H
