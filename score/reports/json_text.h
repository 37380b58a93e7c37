// JSON as the reports write it: bytes that are not UTF-8 become U+FFFD rather
// than an exception.
#ifndef SCORE_REPORTS_JSON_TEXT_H
#define SCORE_REPORTS_JSON_TEXT_H

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/util/side_by_side.h"
#include "score/util/utf8.h"

namespace locate_score {

// Members keep the order they were written in.
using Json = nlohmann::ordered_json;

// The document indented by two, and a line end.
inline void WriteJsonDocument(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The most bytes EscapeJson writes for `length` bytes: six for a control
// character, and the quotes.
constexpr std::size_t MostEscaped(std::size_t length) { return 6 * length + 2; }

// Writes `text` at `to` as a JSON string, quotes included, and returns the end
// of what it wrote, at most MostEscaped(text.size()) bytes: control characters
// escaped (\b \f \n \r \t, else \u00XX), '"' and '\\' escaped, each
// ill-formed UTF-8 sequence one U+FFFD, and with `escapeLess` each '<' as
// \u003c, so that the string can stand inside an HTML script.
inline char* EscapeJson(char* to, std::string_view text, bool escapeLess) {
  // 0: copied as it is; 1: escaped; 2: the lead of a UTF-8 sequence; 3: '<'.
  static constexpr auto kKind = [] {
    std::array<unsigned char, 256> kind{};
    for (std::size_t c = 0; c < 0x20; ++c) kind[c] = 1;
    kind['"'] = 1;
    kind['\\'] = 1;
    kind['<'] = 3;
    for (std::size_t c = 0x80; c < 0x100; ++c) kind[c] = 2;
    return kind;
  }();
  static constexpr char kHex[] = "0123456789abcdef";
  *to++ = '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const unsigned char kind = kKind[c];
    if (kind == 0 || (kind == 3 && !escapeLess)) {
      *to++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (kind == 2) {
      const Utf8Character character = FirstUtf8Character(text.substr(i));
      if (character.length > 0) {
        std::memcpy(to, text.data() + i, character.length);
        to += character.length;
        i += character.length;
      } else {
        *to++ = '\xEF';
        *to++ = '\xBF';
        *to++ = '\xBD';
        i += character.illFormed;
      }
      continue;
    }
    ++i;
    *to++ = '\\';
    switch (c) {
      case '"': *to++ = '"'; break;
      case '\\': *to++ = '\\'; break;
      case '\b': *to++ = 'b'; break;
      case '\f': *to++ = 'f'; break;
      case '\n': *to++ = 'n'; break;
      case '\r': *to++ = 'r'; break;
      case '\t': *to++ = 't'; break;
      default:
        *to++ = 'u';
        *to++ = '0';
        *to++ = '0';
        *to++ = kHex[c >> 4U];
        *to++ = kHex[c & 0x0FU];
    }
  }
  *to++ = '"';
  return to;
}

// Appends `text` to `out` as EscapeJson writes it.
inline void AppendJsonString(std::string& out, std::string_view text, bool escapeLess = false) {
  const std::size_t at = out.size();
  out.resize(at + MostEscaped(text.size()));
  const char* end = EscapeJson(out.data() + at, text, escapeLess);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// `text` as a JSON string on one line, quotes included.
inline std::string JsonString(std::string_view text) {
  std::string quoted;
  AppendJsonString(quoted, text);
  return quoted;
}

// A key known when the program is built, of characters no layout escapes, so
// that it is copied as it is.
struct PlainKey {
  // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions): a key is written as a literal
  consteval PlainKey(const char* key) : text(key) {
    for (const char c : text) {
      if (c < ' ' || c == '"' || c == '\\' || c == '<' || static_cast<unsigned char>(c) >= 0x80) {
        throw "a plain key has no character that needs escaping";
      }
    }
  }
  std::string_view text;
};

// How a JsonStream lays its document out.
struct JsonLayout {
  // One line without blanks, each '<' as \u003c, for a page's script; else
  // the bytes of WriteJsonDocument.
  bool script = false;
};

// Writes a document as WriteJsonDocument would, one value at a time into a
// large buffer, so that a document of any length is never held whole: Begin
// an object or array (or BeginFlat one on a line of its own, without blanks), a Key (or AnyKey) before each member of an object, a String, Number,
// Bool or Value (any JSON value) or Begin for each member or element, End each
// object or array. The last End writes out what is buffered.
class JsonStream {
 public:
  // The elements a block of Items holds, unless told otherwise.
  static constexpr std::size_t kItemsApart = 384;

  explicit JsonStream(std::ostream& out, JsonLayout layout = {})
      : out_(&out), layout_(layout), buffer_(kBufferSize) {}
  // Bytes written apart, in chunks of room kept from one use to the next:
  // `used` chunks, each holding `sizes` bytes.
  struct Block {
    std::vector<std::vector<char>> chunks;
    std::vector<std::size_t> sizes;
    std::size_t used = 0;
  };
  // A stream into `block`, held there whole, that goes on inside what `at`
  // has begun, as if its innermost array or object held an element already
  // when `after` is set.
  JsonStream(Block& block, const JsonStream& at, bool after)
      : layout_(at.layout_), block_(&block), open_(at.open_) {
    block.used = 0;
    TakeChunk(kBlockChunk);
    open_.back().any = after;
  }
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;
  ~JsonStream() {
    if (block_ == nullptr) {
      Flush();
    } else {
      GiveChunk();
    }
  }
  JsonStream(JsonStream&&) = delete;
  JsonStream& operator=(JsonStream&&) = delete;

  void Begin(char bracket) {
    char* to = Item(1);
    *to++ = bracket;
    Wrote(to);
    open_.push_back({bracket == '{' ? '}' : ']', false, !open_.empty() && open_.back().flat});
  }
  // Begin for an object or array written whole on the line where it starts,
  // without blanks, and every value inside it so.
  void BeginFlat(char bracket) {
    Begin(bracket);
    open_.back().flat = true;
  }
  // Key for a key of any bytes, escaped.
  void AnyKey(std::string_view key) {
    char* to = Item(MostEscaped(key.size()) + 2);
    to = EscapeJson(to, key, layout_.script);
    *to++ = ':';
    if (Blanks()) *to++ = ' ';
    Wrote(to);
    keyed_ = true;
  }
  void String(std::string_view text) { Wrote(EscapeJson(Item(MostEscaped(text.size())), text, layout_.script)); }
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  void Number(Integer number) {
    char* to = Item(kMostDigits);
    Wrote(std::to_chars(to, to + kMostDigits, number).ptr);
  }
  void Bool(bool value) {
    char* to = Item(5);
    const std::string_view word = value ? "true" : "false";
    std::memcpy(to, word.data(), word.size());
    Wrote(to + word.size());
  }
  // Any value, laid out as the rest of the document; a number that is not
  // whole in the form WriteJsonDocument gives it.
  void Value(const Json& value) {
    switch (value.type()) {
      case Json::value_t::object:
      case Json::value_t::array:
        Begin(value.is_object() ? '{' : '[');
        for (const auto& [key, member] : value.items()) {
          if (value.is_object()) AnyKey(key);
          Value(member);
        }
        End();
        return;
      case Json::value_t::string: String(value.get_ref<const std::string&>()); return;
      case Json::value_t::boolean: Bool(value.get<bool>()); return;
      case Json::value_t::number_integer: Number(value.get<std::int64_t>()); return;
      case Json::value_t::number_unsigned: Number(value.get<std::uint64_t>()); return;
      default: {
        const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        char* to = Item(text.size());
        Wrote(std::copy(text.begin(), text.end(), to));
      }
    }
  }
  // Key for a key of the program's own.
  void Key(PlainKey key) {
    char* to = Item(key.text.size() + 4);
    *to++ = '"';
    std::memcpy(to, key.text.data(), key.text.size());
    to += key.text.size();
    *to++ = '"';
    *to++ = ':';
    if (Blanks()) *to++ = ' ';
    Wrote(to);
    keyed_ = true;
  }
  // A member of an object: its key and its string, number or truth.
  void Member(PlainKey key, std::string_view text) {
    Key(key);
    String(text);
  }
  void Member(PlainKey key, const char* text) { Member(key, std::string_view(text)); }
  void Member(PlainKey key, const std::string& text) { Member(key, std::string_view(text)); }
  template <std::integral Integer>
  void Member(PlainKey key, Integer number) {
    Key(key);
    if constexpr (std::same_as<Integer, bool>) {
      Bool(number);
    } else {
      Number(number);
    }
  }
  // Writes `count` elements of the array begun last, element i by `item(json,
  // i)`: in blocks of `apart` elements made side by side on the threads, each
  // into a stream of its own that goes on where this one stands, then written
  // out in order, so that the bytes are those of writing the elements in turn.
  // Small elements take a larger `apart`, so that there are fewer rounds.
  template <typename Item>
  void Items(std::size_t count, const Item& item, std::size_t apart = kItemsApart) {
    if (count < apart) {
      for (std::size_t i = 0; i < count; ++i) item(*this, i);
      return;
    }
    // Rounds of blocks, two a thread so that none waits long on the slowest,
    // each round made while the one before is written, in two sets of blocks
    // used in turn whose room is taken once for all rounds.
    const std::size_t width = 2 * SideBySideThreads();
    std::array<std::vector<Block>, 2> blocks{std::vector<Block>(width), std::vector<Block>(width)};
    std::array<std::size_t, 2> made{};
    const std::size_t rounds = BlockCount(BlockCount(count, apart), width);
    Flush();
    for (std::size_t round = 0; round <= rounds; ++round) {
      const std::size_t first = round * width * apart;
      std::vector<Block>& making = blocks.at(round % 2);
      made.at(round % 2) = round < rounds ? std::min(width, BlockCount(count - first, apart)) : 0;
      RunSideBySide(made.at(round % 2) + 1, SideBySideThreads(), [&](std::size_t turn) {
        if (turn == 0) {
          WriteBlocks(blocks.at((round + 1) % 2), made.at((round + 1) % 2));
          return;
        }
        const std::size_t start = first + (turn - 1) * apart;
        JsonStream block(making[turn - 1], *this, start > 0 || open_.back().any);
        for (std::size_t i = start; i < std::min(count, start + apart); ++i) item(block, i);
      });
    }
    open_.back().any = true;
  }
  void End() {
    const Open closing = open_.back();
    open_.pop_back();
    char* to = Room(2 * open_.size() + kLineEndRoom + 2);
    if (closing.any && !layout_.script && !closing.flat) to = LineEnd(to, open_.size());
    *to++ = closing.bracket;
    if (open_.empty() && !layout_.script) *to++ = '\n';
    Wrote(to);
    if (open_.empty()) Flush();
  }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20U;
  static constexpr std::size_t kBlockChunk = std::size_t{1} << 16U;  // of a block's room
  static constexpr std::size_t kMostDigits = 24;  // of any 64-bit integer, sign included
  static constexpr std::size_t kLineEndRoom = 16;  // written whole for a shallow line end
  struct Open {
    char bracket;
    bool any;
    bool flat;  // begun by BeginFlat, or inside what was
  };
  // Whether the innermost open value is laid out with line ends and blanks.
  [[nodiscard]] bool Blanks() const { return !layout_.script && (open_.empty() || !open_.back().flat); }
  // Where the next `size` bytes go, the buffer written out first if they do
  // not fit, and made larger if they never would.
  char* Room(std::size_t size) {
    if (buffer_.size() - used_ < size) [[unlikely]] MakeRoom(size);
    return buffer_.data() + used_;
  }
  void MakeRoom(std::size_t size) {
    if (block_ != nullptr) {
      // A block holds all it is given: a chunk more, nothing copied.
      GiveChunk();
      TakeChunk(size);
      return;
    }
    Flush();
    if (buffer_.size() < size) buffer_.resize(size);
  }
  void Wrote(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  // A line end and the indent of `depth`, at a place with room for at least
  // kLineEndRoom bytes.
  static char* LineEnd(char* to, std::size_t depth) {
    static constexpr char kShallow[kLineEndRoom + 1] = "\n               ";
    if (2 * depth < kLineEndRoom) {
      std::memcpy(to, kShallow, kLineEndRoom);
    } else {
      *to = '\n';
      std::memset(to + 1, ' ', 2 * depth);
    }
    return to + 1 + 2 * depth;
  }
  // Room for a member or element of `size` bytes, started: after the key,
  // nothing; else the separator and the indent of its depth.
  char* Item(std::size_t size) {
    char* to = Room(size + 2 * open_.size() + kLineEndRoom + 2);
    if (std::exchange(keyed_, false) || open_.empty()) return to;
    if (open_.back().any) *to++ = ',';
    if (Blanks()) to = LineEnd(to, open_.size());
    open_.back().any = true;
    return to;
  }
  // The block's next chunk as the buffer, made with room for `size` bytes
  // at least where it is new or smaller.
  void TakeChunk(std::size_t size) {
    Block& block = *block_;
    if (block.chunks.size() == block.used) {
      block.chunks.emplace_back(std::max(size, kBlockChunk));
      block.sizes.push_back(0);
    }
    std::vector<char>& chunk = block.chunks[block.used];
    if (chunk.size() < size) chunk.resize(size);
    buffer_.swap(chunk);
    used_ = 0;
  }
  // The buffer back to the block as the chunk in use, with what it holds.
  void GiveChunk() {
    Block& block = *block_;
    block.sizes[block.used] = used_;
    buffer_.swap(block.chunks[block.used]);
    ++block.used;
  }
  // Writes the first `count` of `blocks` to the stream's output, in order.
  void WriteBlocks(const std::vector<Block>& blocks, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t c = 0; c < blocks[k].used; ++c) {
        out_->write(blocks[k].chunks[c].data(), static_cast<std::streamsize>(blocks[k].sizes[c]));
      }
    }
  }
  void Flush() {
    if (block_ != nullptr) return;
    out_->write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

  std::ostream* out_ = nullptr;  // where the bytes go, or nowhere for a block's stream
  JsonLayout layout_;
  Block* block_ = nullptr;  // the block a stream writes apart into
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::vector<Open> open_;
  bool keyed_ = false;
};

}  // namespace locate_score

#endif  // SCORE_REPORTS_JSON_TEXT_H
