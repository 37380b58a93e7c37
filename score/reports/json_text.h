// JSON as the reports write it: bytes that are not UTF-8 become U+FFFD rather
// than an exception.
#ifndef SCORE_REPORTS_JSON_TEXT_H
#define SCORE_REPORTS_JSON_TEXT_H

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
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

namespace json_text {

// The length of the well-formed UTF-8 character at the start of `bytes`, whose
// first byte is not ASCII; 0 where it is not one, and then in `bad` how many
// bytes stand for one U+FFFD: the lead alone, or the lead and the continuation
// bytes that fit it before the first that does not (which is read again).
inline std::size_t Utf8Length(std::string_view bytes, std::size_t& bad) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, narrowed against overlong
  unsigned char high = 0xBF;  // forms, surrogates and code points past U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) {
      bad = k;
      return 0;
    }
    const auto next = static_cast<unsigned char>(bytes[k]);
    if (next < low || next > high) {
      bad = k;
      return 0;
    }
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace json_text

// Appends `text` to `out` as a JSON string, quotes included: control
// characters escaped (\b \f \n \r \t, else \u00XX), '"' and '\\' escaped, each
// ill-formed UTF-8 sequence one U+FFFD, and with `escapeLess` each '<' as
// \u003c, so that the string can stand inside an HTML script.
inline void AppendJsonString(std::string& out, std::string_view text, bool escapeLess = false) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t plain = i;
    while (plain < text.size()) {
      const auto c = static_cast<unsigned char>(text[plain]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' || (escapeLess && c == '<')) break;
      ++plain;
    }
    out.append(text.data() + i, plain - i);
    i = plain;
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t bad = 0;
      const std::size_t length = json_text::Utf8Length(text.substr(i), bad);
      if (length > 0) {
        out.append(text.data() + i, length);
        i += length;
      } else {
        out += "\xEF\xBF\xBD";
        i += bad;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4U];
        out += kHex[c & 0x0FU];
    }
  }
  out += '"';
}

// `text` as a JSON string on one line, quotes included.
inline std::string JsonString(std::string_view text) {
  std::string quoted;
  AppendJsonString(quoted, text);
  return quoted;
}

// How a JsonStream lays its document out.
struct JsonLayout {
  // One line without blanks, each '<' as \u003c, for a page's script; else
  // the bytes of WriteJsonDocument.
  bool script = false;
};

// Writes a document as WriteJsonDocument would, one value at a time into a
// large buffer, so that a document of any length is never held whole: Begin
// an object or array, a Key before each member of an object, a String, Number,
// Bool or Value (any JSON value) or Begin for each member or element, End each
// object or array. The last End writes out what is buffered.
class JsonStream {
 public:
  explicit JsonStream(std::ostream& out, JsonLayout layout = {}) : out_(out), layout_(layout) {
    buffer_.reserve(kFlushAt + kFlushAt / 4);
  }
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;
  ~JsonStream() { Flush(); }
  JsonStream(JsonStream&&) = delete;
  JsonStream& operator=(JsonStream&&) = delete;

  void Begin(char bracket) {
    Item();
    buffer_ += bracket;
    open_.push_back({bracket == '{' ? '}' : ']', false});
  }
  void Key(std::string_view key) {
    Item();
    AppendJsonString(buffer_, key, layout_.script);
    buffer_ += layout_.script ? ":" : ": ";
    keyed_ = true;
  }
  void String(std::string_view text) {
    Item();
    AppendJsonString(buffer_, text, layout_.script);
    Written();
  }
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  void Number(Integer number) {
    Item();
    const std::size_t at = buffer_.size();
    buffer_.resize(at + kMostDigits);
    const auto written = std::to_chars(buffer_.data() + at, buffer_.data() + buffer_.size(), number);
    buffer_.resize(static_cast<std::size_t>(written.ptr - buffer_.data()));
    Written();
  }
  void Bool(bool value) {
    Item();
    buffer_ += value ? "true" : "false";
    Written();
  }
  // Any value, laid out as the rest of the document; a number that is not
  // whole in the form WriteJsonDocument gives it.
  void Value(const Json& value) {
    switch (value.type()) {
      case Json::value_t::object:
      case Json::value_t::array:
        Begin(value.is_object() ? '{' : '[');
        for (const auto& [key, member] : value.items()) {
          if (value.is_object()) Key(key);
          Value(member);
        }
        End();
        return;
      case Json::value_t::string: String(value.get_ref<const std::string&>()); return;
      case Json::value_t::boolean: Bool(value.get<bool>()); return;
      case Json::value_t::number_integer: Number(value.get<std::int64_t>()); return;
      case Json::value_t::number_unsigned: Number(value.get<std::uint64_t>()); return;
      default:
        Item();
        buffer_ += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        Written();
    }
  }
  // A member of an object: its key and its string, number or truth.
  void Member(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
  }
  void Member(std::string_view key, const char* text) { Member(key, std::string_view(text)); }
  void Member(std::string_view key, const std::string& text) { Member(key, std::string_view(text)); }
  template <std::integral Integer>
  void Member(std::string_view key, Integer number) {
    Key(key);
    if constexpr (std::same_as<Integer, bool>) {
      Bool(number);
    } else {
      Number(number);
    }
  }
  void End() {
    const Open closing = open_.back();
    open_.pop_back();
    if (closing.any && !layout_.script) {
      buffer_ += '\n';
      buffer_.append(2 * open_.size(), ' ');
    }
    buffer_ += closing.bracket;
    if (open_.empty()) {
      if (!layout_.script) buffer_ += '\n';
      Flush();
    } else {
      Written();
    }
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 20U;
  static constexpr std::size_t kMostDigits = 24;  // of any 64-bit integer, sign included
  struct Open {
    char bracket;
    bool any;
  };
  // Starts a member or element: after the key, nothing; else the separator
  // and the indent of its depth.
  void Item() {
    if (std::exchange(keyed_, false) || open_.empty()) return;
    if (open_.back().any) buffer_ += ',';
    if (!layout_.script) {
      buffer_ += '\n';
      buffer_.append(2 * open_.size(), ' ');
    }
    open_.back().any = true;
  }
  void Written() {
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  std::ostream& out_;
  JsonLayout layout_;
  std::string buffer_;
  std::vector<Open> open_;
  bool keyed_ = false;
};

}  // namespace locate_score

#endif  // SCORE_REPORTS_JSON_TEXT_H
