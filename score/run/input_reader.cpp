// Reading a case's input as locate-point reads its standard input.
#include "score/run/input_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>

namespace locate_score {

namespace {

std::optional<locate_point::LocateInput> ReadPlainly(std::string_view bytes);

}  // namespace

locate_point::LocateInput InputReader::Read(std::string_view bytes) {
  if (const std::optional<locate_point::LocateInput> plain = ReadPlainly(bytes)) return *plain;
  // The get area is only read: streambuf takes non-const pointers.
  char* begin = const_cast<char*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  setg(begin, begin, begin + bytes.size());
  if (!in_) in_.emplace(static_cast<std::streambuf*>(this));
  in_->clear();
  return locate_point::ReadLocateInput(*in_);
}

namespace {

// The six numbers of an input written plainly; nothing for any other input,
// which only a stream reads as locate-point does.
std::optional<locate_point::LocateInput> ReadPlainly(std::string_view bytes) {
  // The blanks of the classic locale, which formatted extraction skips.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::array<std::int32_t, 6> values{};
  std::size_t at = 0;
  for (std::int32_t& value : values) {
    while (at < bytes.size() && blank(bytes[at])) ++at;
    const bool negative = at < bytes.size() && bytes[at] == '-';
    if (at < bytes.size() && (bytes[at] == '-' || bytes[at] == '+')) ++at;
    const std::size_t digits = at;
    std::int64_t magnitude = 0;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
      magnitude = magnitude * 10 + (bytes[at] - '0');
      if (magnitude > std::int64_t{1} << 31U) return std::nullopt;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (at == digits || signedValue > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    value = static_cast<std::int32_t>(signedValue);
  }
  return locate_point::LocateInput{values[0], values[1], values[2], values[3], values[4], values[5], false};
}

}  // namespace

}  // namespace locate_score
