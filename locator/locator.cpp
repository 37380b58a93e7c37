// Reading, deciding and writing for the point locator and its thirteen faulty
// implementations.
#include "locator/locator.h"

#include <cstdint>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

namespace locate_point {

namespace {

constexpr bool Makes(std::int32_t impl, std::int32_t check);
std::int32_t WrappingAdd(std::int32_t coordinate, std::int32_t extent);

}  // namespace

LocateInput ReadLocateInput(std::istream& in) {
  LocateInput input;
  in >> input.left >> input.top >> input.width >> input.height >> input.x >> input.y;
  // End of input right after the sixth number sets only eofbit: not a failure.
  input.readFailed = in.fail();
  return input;
}

// The thirteen numbered checks in the order they are made. Implementation N
// switches off check N: it never holds, and the procedure goes on as if it had
// failed. Check 13 also skips the size checks when it is switched off.
std::optional<Position> Locate(std::int32_t impl, const LocateInput& input) {
  const auto [left, top, width, height, x, y, readFailed] = input;
  if (readFailed && Makes(impl, 13)) return Position::Error;
  if (!readFailed) {
    if (Makes(impl, 11) && width <= 0) return Position::Error;
    if (Makes(impl, 12) && height <= 0) return Position::Error;
  }

  const std::int32_t right = WrappingAdd(left, width);
  const std::int32_t bottom = WrappingAdd(top, height);
  if (Makes(impl, 9) && (x < left || x > right || y < top || y > bottom)) return Position::Outside;
  if (Makes(impl, 10) && left < x && x < right && top < y && y < bottom) return Position::Inside;

  if (x == left) {
    if (Makes(impl, 1) && y == top) return Position::TopLeft;
    if (Makes(impl, 2) && y == bottom) return Position::BottomLeft;
    if (Makes(impl, 3)) return Position::Left;
    return std::nullopt;
  }
  if (x == right) {
    if (Makes(impl, 5) && y == top) return Position::TopRight;
    if (Makes(impl, 7) && y == bottom) return Position::BottomRight;
    if (Makes(impl, 6)) return Position::Right;
    return std::nullopt;
  }
  if (Makes(impl, 4) && y == top) return Position::Top;
  if (Makes(impl, 8) && y == bottom) return Position::Bottom;
  return std::nullopt;
}

std::string_view PositionWord(Position position) {
  switch (position) {
    case Position::Outside: return "OUTSIDE";
    case Position::Inside: return "INSIDE";
    case Position::TopLeft: return "TOP-LEFT";
    case Position::TopRight: return "TOP-RIGHT";
    case Position::BottomLeft: return "BOTTOM-LEFT";
    case Position::BottomRight: return "BOTTOM-RIGHT";
    case Position::Left: return "LEFT";
    case Position::Right: return "RIGHT";
    case Position::Top: return "TOP";
    case Position::Bottom: return "BOTTOM";
    case Position::Error: return "ERROR";
  }
  return {};  // not reached: every position is named above
}

void WritePosition(std::ostream& out, std::optional<Position> position) {
  if (position) out << PositionWord(*position);
}

void LocatePoint(std::int32_t impl, std::istream& in, std::ostream& out) {
  WritePosition(out, Locate(impl, ReadLocateInput(in)));
}

void LocatePoint(std::int32_t impl) { LocatePoint(impl, std::cin, std::cout); }

std::ostream& operator<<(std::ostream& out, Position position) {
  return out << PositionWord(position);
}

namespace {

// Whether implementation `impl` makes numbered check `check`: every
// implementation but the one of the same number does.
constexpr bool Makes(std::int32_t impl, std::int32_t check) { return impl != check; }

// A coordinate plus an extent, wrapping around in two's complement the way a
// 32-bit machine sum does (2147483647 + 1 is -2147483648), without overflow.
std::int32_t WrappingAdd(std::int32_t coordinate, std::int32_t extent) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(coordinate) +
                                   static_cast<std::uint32_t>(extent));
}

}  // namespace

}  // namespace locate_point
