// A JSON document read for a few of its members: a stream buffer that
// watches the bytes go by, and a SAX handler that builds only what is asked.
#include "score/parts/json_select.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <optional>
#include <streambuf>
#include <utility>
#include <vector>

namespace locate_score {

namespace {

// Reads `fd`, which it does not own, or some text, and follows the
// document's shape byte by byte: how deep its brackets are, whether a string
// is open and how long the current string or number is. It ends the input early, as a file would end,
// at a token longer than the limit or at a failed read, and says which.
class WatchedInput : public std::streambuf {
 public:
  WatchedInput(int fd, std::size_t tokenLimit) : fd_(fd), tokenLimit_(tokenLimit) {}
  WatchedInput(std::string_view text, std::size_t tokenLimit) : text_(text), tokenLimit_(tokenLimit) {}

  [[nodiscard]] std::size_t Bytes() const { return bytes_; }
  [[nodiscard]] bool Overlong() const { return overlong_; }
  [[nodiscard]] int ReadError() const { return readError_; }
  // The file ended inside a string or an open object or array, or held nothing but blanks.
  [[nodiscard]] bool EndedInside() const { return depth_ > 0 || inString_ || !started_; }
  [[nodiscard]] bool Started() const { return started_; }

 protected:
  int_type underflow() override {
    if (stopped_) return traits_type::eof();
    const ssize_t got = Fill();
    if (got <= 0) {
      readError_ = got < 0 ? errno : 0;
      stopped_ = true;
      return traits_type::eof();
    }
    const auto size = static_cast<std::size_t>(got);
    const std::size_t taken = Watch(size);
    if (taken < size) stopped_ = true;
    bytes_ += taken;
    if (taken == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + taken);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  // Reads the next bytes into the buffer: how many, 0 at the end, or -1 with
  // errno set.
  ssize_t Fill() {
    if (fd_ < 0) {
      const std::size_t size = std::min(text_.size(), buffer_.size());
      std::memcpy(buffer_.data(), text_.data(), size);
      text_.remove_prefix(size);
      return static_cast<ssize_t>(size);
    }
    ssize_t got = 0;
    do {
      got = read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    return got;
  }

  // Follows the first `size` bytes of the buffer: how many may be given on,
  // fewer than `size` where a token runs past the limit or the document ends.
  std::size_t Watch(std::size_t size) {
    std::size_t taken = 0;
    while (taken < size) {
      if (inString_ && !escaped_) {
        taken += PlainRun(taken, size);
        if (overlong_) break;
        if (taken == size) continue;
      } else if (!inString_ && (buffer_[taken] == ' ' || buffer_[taken] == '\n')) {
        // Indentation, most of a document written with dump(2), at once.
        while (taken < size && (buffer_[taken] == ' ' || buffer_[taken] == '\n')) ++taken;
        token_ = 0;
        continue;
      }
      if (!Follow(buffer_[taken])) break;
      ++taken;
    }
    return taken;
  }

  // Takes one byte into the shape; false once it makes a token too long.
  bool Follow(char c) {
    if (inString_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        inString_ = false;
        token_ = 0;
        return true;
      }
      return Grow();
    }
    switch (c) {
      case ' ': case '\t': case '\n': case '\r':
        token_ = 0;
        return true;
      case ',': case ':':
        token_ = 0;
        break;
      case '"':
        inString_ = true;
        token_ = 0;
        break;
      case '{': case '[':
        ++depth_;
        token_ = 0;
        break;
      case '}': case ']':
        if (depth_ > 0) --depth_;
        token_ = 0;
        break;
      default:
        started_ = true;
        return Grow();
    }
    started_ = true;
    return true;
  }
  // Takes the bytes of an open string from `from` up to its next quote or
  // backslash at once, as Follow would one by one; returns how many it took.
  std::size_t PlainRun(std::size_t from, std::size_t size) {
    std::size_t end = from;
    while (end < size && buffer_[end] != '"' && buffer_[end] != '\\') ++end;
    const std::size_t room = tokenLimit_ - token_;
    if (end - from <= room) {
      token_ += end - from;
      return end - from;
    }
    token_ = tokenLimit_ + 1;
    overlong_ = true;
    return room;
  }
  bool Grow() {
    if (++token_ <= tokenLimit_) return true;
    overlong_ = true;
    return false;
  }

  int fd_ = -1;
  std::string_view text_;  // what is left to read, without a file
  std::size_t tokenLimit_;
  std::size_t bytes_ = 0;
  std::size_t depth_ = 0;
  std::size_t token_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
  bool started_ = false;
  bool overlong_ = false;
  bool stopped_ = false;
  int readError_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

// Builds the values along the paths it is given and skips the rest, counting
// only how deep it is inside what it skips.
class Selector {
 public:
  Selector(std::span<const std::vector<std::string_view>> paths, std::size_t depthLimit)
      : paths_(paths), depthLimit_(depthLimit) {}

  // The SAX handler's calls, as nlohmann::json::sax_parse makes them.
  bool null() { return Scalar(nullptr); }
  bool boolean(bool value) { return Scalar(value); }
  bool number_integer(std::int64_t value) { return Scalar(value); }
  bool number_unsigned(std::uint64_t value) { return Scalar(value); }
  bool number_float(double value, const std::string& /*text*/) { return Scalar(value); }
  bool string(std::string& value) { return Scalar(std::move(value)); }
  bool binary(Json::binary_t& /*value*/) { return Scalar(nullptr); }
  bool start_object(std::size_t /*elements*/) { return Open(true); }
  bool start_array(std::size_t /*elements*/) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& key) {
    if (skipping_ == 0) frames_.back().key = std::move(key);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::detail::exception& /*e*/) {
    syntaxAt_ = position;
    return false;
  }

  [[nodiscard]] const std::optional<std::string>& Refused() const { return refused_; }
  [[nodiscard]] std::optional<std::size_t> SyntaxAt() const { return syntaxAt_; }
  [[nodiscard]] Json TakeRoot() { return std::move(root_); }

 private:
  struct Frame {
    Json value;
    std::uint64_t paths = 0;  // bit i: paths_[i] runs through this value
    std::string key;          // of the member being read, in an object
    std::size_t next = 0;     // index of the element after the one being read, in an array
  };

  // The paths that run through the value starting now.
  std::uint64_t Next() {
    Frame& parent = frames_.back();
    const std::size_t level = frames_.size() - 1;
    const bool object = parent.value.is_object();
    if (!object) ++parent.next;
    std::uint64_t paths = 0;
    for (std::uint64_t bits = parent.paths; bits != 0; bits &= bits - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(bits));
      const std::vector<std::string_view>& path = paths_[i];
      if (level < path.size() && (object ? path[level] == parent.key : path[level] == "*")) {
        paths |= std::uint64_t{1} << i;
      }
    }
    return paths;
  }

  // Where the value being read into the innermost frame lies, as a JSON
  // pointer: made only for a message.
  [[nodiscard]] std::string Pointer() const {
    std::string pointer;
    for (const Frame& frame : frames_) {
      pointer += '/';
      pointer += frame.value.is_object() ? frame.key : std::to_string(frame.next - 1);
    }
    return pointer;
  }

  bool Scalar(Json value) {
    if (skipping_ > 0) return true;
    if (frames_.empty()) {
      root_ = std::move(value);
      return true;
    }
    return Next() == 0 || Insert(std::move(value));
  }

  bool Open(bool object) {
    if (++depth_ > depthLimit_) {
      refused_ = "nests deeper than " + std::to_string(depthLimit_) + " levels";
      return false;
    }
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    Json value = object ? Json::object() : Json::array();
    if (frames_.empty()) {
      frames_.push_back({std::move(value), paths_.size() >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << paths_.size()) - 1, "", 0});
      return true;
    }
    const std::uint64_t paths = Next();
    if (paths == 0) {
      skipping_ = 1;
      return true;
    }
    frames_.push_back({std::move(value), paths, "", 0});
    return true;
  }

  bool Close() {
    --depth_;
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    if (frames_.empty()) {
      root_ = std::move(done.value);
      return true;
    }
    return Insert(std::move(done.value));
  }

  // Puts a finished value into the value it belongs to; a member given twice is refused.
  bool Insert(Json value) {
    Frame& parent = frames_.back();
    if (!parent.value.is_object()) {
      parent.value.push_back(std::move(value));
      return true;
    }
    if (parent.value.contains(parent.key)) {
      refused_ = "gives " + Pointer() + " twice";
      return false;
    }
    parent.value[parent.key] = std::move(value);
    return true;
  }

  std::span<const std::vector<std::string_view>> paths_;
  std::size_t depthLimit_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  std::size_t skipping_ = 0;
  Json root_;
  std::optional<std::string> refused_;
  std::optional<std::size_t> syntaxAt_;
};

std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> segments;
  for (std::size_t at = 0;;) {
    const std::size_t slash = path.find('/', at);
    segments.push_back(path.substr(at, slash - at));
    if (slash == std::string_view::npos) return segments;
    at = slash + 1;
  }
}

}  // namespace

namespace {

Expected<Json, JsonReadError> ReadSelected(WatchedInput& buffer, std::span<const std::string_view> paths,
                                           const JsonLimits& limits) {
  std::vector<std::vector<std::string_view>> split;
  split.reserve(paths.size());
  for (const std::string_view path : paths) split.push_back(Split(path));
  std::istream in(&buffer);
  Selector selector(split, limits.depth);
  if (Json::sax_parse(in, &selector, Json::input_format_t::json, true)) return selector.TakeRoot();
  const auto refuse = [](std::string what, bool notJson = false) {
    return Unexpected<JsonReadError>{{std::move(what), notJson}};
  };
  if (selector.Refused()) return refuse(*selector.Refused());
  if (buffer.ReadError() != 0) return refuse(std::string("cannot be read: ") + std::strerror(buffer.ReadError()));
  if (buffer.Overlong()) {
    return refuse("holds a string or number longer than " + std::to_string(limits.token >> 20U) + " MiB");
  }
  if (!buffer.Started()) return refuse("is empty", true);
  if (buffer.EndedInside()) return refuse("is cut short at byte " + std::to_string(buffer.Bytes()));
  return refuse("is not JSON (a syntax error at byte " + std::to_string(selector.SyntaxAt().value_or(0)) + ")", true);
}

}  // namespace

Expected<Json, JsonReadError> ReadSelectedJson(int fd, std::span<const std::string_view> paths, const JsonLimits& limits) {
  WatchedInput buffer(fd, limits.token);
  return ReadSelected(buffer, paths, limits);
}

Expected<Json, JsonReadError> ReadSelectedJson(std::string_view text, std::span<const std::string_view> paths,
                                               const JsonLimits& limits) {
  WatchedInput buffer(text, limits.token);
  return ReadSelected(buffer, paths, limits);
}

}  // namespace locate_score
