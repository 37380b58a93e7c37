// The point locator: reads a rectangle and a point, decides where the point
// lies against the rectangle and writes one position word.
#ifndef LOCATOR_LOCATOR_H
#define LOCATOR_LOCATOR_H

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace locate_point {

// Implementation numbers run from 0 (the reference) to ImplCount - 1; each of
// 1 to 13 is the reference with its own numbered check switched off.
inline constexpr std::int32_t ImplCount = 14;

// One query, field by field in the order the values are read. Each field holds
// its starting value until a read stores into it.
struct LocateInput {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool readFailed = false;  // a read met no digits, a number out of range, or the end of input
};

enum class Position {
  Outside,
  Inside,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Left,
  Right,
  Top,
  Bottom,
  Error,
};

// Every position, in the order of the enumeration: the order the position
// words are listed in.
inline constexpr std::array kPositions = {
    Position::Outside,    Position::Inside,      Position::TopLeft, Position::TopRight,
    Position::BottomLeft, Position::BottomRight, Position::Left,    Position::Right,
    Position::Top,        Position::Bottom,      Position::Error,
};

// Reads the six values with formatted int extraction, attempting all six
// whatever happened before; anything after the sixth number stays unread.
[[nodiscard]] LocateInput ReadLocateInput(std::istream& in);

// Where implementation `impl` (0 to ImplCount - 1) places the point, or no
// position when the switched-off check leaves the point without a word.
[[nodiscard]] std::optional<Position> Locate(std::int32_t impl, const LocateInput& input);

// The upper-case word written for a position, e.g. "BOTTOM-RIGHT".
[[nodiscard]] std::string_view PositionWord(Position position);

// Writes the bare word with no line end, or nothing for no position.
void WritePosition(std::ostream& out, std::optional<Position> position);

// Reads one query from `in` and writes implementation `impl`'s word to `out`.
// Bad input is answered with the word "ERROR"; nothing is raised.
void LocatePoint(std::int32_t impl, std::istream& in, std::ostream& out);

// The same over standard input and standard output.
void LocatePoint(std::int32_t impl);

std::ostream& operator<<(std::ostream& out, Position position);

}  // namespace locate_point

#endif  // LOCATOR_LOCATOR_H
