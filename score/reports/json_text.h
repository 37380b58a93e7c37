// JSON as the reports write it: bytes that are not UTF-8 become U+FFFD rather
// than an exception.
#ifndef SCORE_REPORTS_JSON_TEXT_H
#define SCORE_REPORTS_JSON_TEXT_H

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

// Writes a document as WriteJsonDocument would, one value at a time, so that
// a document of any length is never held whole: Begin an object or array, a
// Key before each member of an object, Value or Begin for each member or
// element, End each object or array.
class JsonStream {
 public:
  explicit JsonStream(std::ostream& out) : out_(out) {}
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;
  ~JsonStream() = default;
  JsonStream(JsonStream&&) = delete;
  JsonStream& operator=(JsonStream&&) = delete;

  void Begin(char bracket) {
    Item();
    out_ << bracket;
    open_.push_back({bracket == '{' ? '}' : ']', false});
  }
  void Key(const std::string& key) {
    Item();
    out_ << JsonString(key) << ": ";
    keyed_ = true;
  }
  void Value(const Json& value) {
    Item();
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string pad(2 * open_.size(), ' ');
    std::string indented;
    indented.reserve(text.size());
    for (const char c : text) {
      indented += c;
      if (c == '\n') indented += pad;
    }
    out_ << indented;
  }
  void End() {
    const Open closing = open_.back();
    open_.pop_back();
    if (closing.any) out_ << '\n' << std::string(2 * open_.size(), ' ');
    out_ << closing.bracket;
    if (open_.empty()) out_ << '\n';
  }

 private:
  struct Open {
    char bracket;
    bool any;
  };
  // Starts a member or element: after the key, nothing; else the separator
  // and the indent of its depth.
  void Item() {
    if (std::exchange(keyed_, false) || open_.empty()) return;
    out_ << (open_.back().any ? ",\n" : "\n") << std::string(2 * open_.size(), ' ');
    open_.back().any = true;
  }

  std::ostream& out_;
  std::vector<Open> open_;
  bool keyed_ = false;
};

}  // namespace locate_score

#endif  // SCORE_REPORTS_JSON_TEXT_H
