// Tests of the locator through its own functions: reading, deciding, writing.
#include "locator/locator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace locate_point;  // NOLINT(google-build-using-namespace): the suite tests this namespace

// Checks the locator in memory, from its parts to whole runs. One table fixes what ReadLocateInput
// stores and what it leaves in the stream, and further tables send text through LocatePoint and
// compare the exact output. The cross-checks skip the text and call Locate on grids of points,
// taking the right word from ExpectedBySigns, which works independently of the locator.
// Wraparound, bad sizes and failed reads are covered by the tables alone, because the grids hold
// only small, well-formed rectangles.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// A number outside the 32-bit range is expected to be stored as the nearer of these two limits,
// with the read marked as failed.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// An empty result means that no word was written, which for some implementations is the expected
// answer.
std::string RunLocator(std::int32_t impl, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  LocatePoint(impl, in, out);
  return out.str();
}

// ---------------------------------------------------------------------------
// Reading: what each of the six reads stores, and whether one failed.

struct ReadCase {
  std::string input;
  // Includes the values of numbers that were never reached, since implementation 13 goes on to use
  // them.
  LocateInput expected;
  std::string unread;  // what is left for a later reader
};

// Puts all seven fields in one string, so that a single comparison covers them and a mismatch
// shows the whole record.
std::string Describe(const LocateInput& v) {
  std::ostringstream out;
  out << v.left << ' ' << v.top << ' ' << v.width << ' ' << v.height << ' ' << v.x << ' ' << v.y
      << (v.readFailed ? " (failed)" : " (ok)");
  return out.str();
}

TEST(ReadLocateInput, StoresWhatEachReadLeaves) {
  // Numbers never reached keep their starting values: 0 for the position and the point, 1 for
  // width and height. Running out of input leaves the current number alone too, but text that is
  // no number stores 0. So "-1 -1" keeps width 1, while "-1 -1 x" sets it to 0. A lone sign is
  // consumed before the read fails, whereas a letter stays in the stream. The row with a NUL gives
  // its length explicitly, as the literal would otherwise end there.
  const ReadCase cases[] = {
      {"1 2 3 4 5 6", {1, 2, 3, 4, 5, 6, false}, ""},
      {"", {0, 0, 1, 1, 0, 0, true}, ""},
      {" \t\n\v\f\r", {0, 0, 1, 1, 0, 0, true}, ""},
      {"1 2 3", {1, 2, 3, 1, 0, 0, true}, ""},
      {"-1 -1", {-1, -1, 1, 1, 0, 0, true}, ""},
      {"1 2 3 4 5", {1, 2, 3, 4, 5, 0, true}, ""},
      {"1 2 3 4 5 x", {1, 2, 3, 4, 5, 0, true}, "x"},
      {"-1 -1 x", {-1, -1, 0, 1, 0, 0, true}, "x"},
      {"1.5 2 3 4 5 6", {1, 0, 1, 1, 0, 0, true}, ".5 2 3 4 5 6"},
      {"- 2 3 4 5 6", {0, 0, 1, 1, 0, 0, true}, " 2 3 4 5 6"},
      {"+ 2 3 4 5 6", {0, 0, 1, 1, 0, 0, true}, " 2 3 4 5 6"},
      {"1 2 3 4 5 -", {1, 2, 3, 4, 5, 0, true}, ""},
      {"+-1 2 3 4 5 6", {0, 0, 1, 1, 0, 0, true}, "-1 2 3 4 5 6"},
      {"2147483648 0 1 1 0 0", {kMax, 0, 1, 1, 0, 0, true}, " 0 1 1 0 0"},
      {"-2147483649 0 1 1 0 0", {kMin, 0, 1, 1, 0, 0, true}, " 0 1 1 0 0"},
      {"1 99999999999999999999999 1 1 0 0", {1, kMax, 1, 1, 0, 0, true}, " 1 1 0 0"},
      {"-2147483648 2147483647 1 1 0 0", {kMin, kMax, 1, 1, 0, 0, false}, ""},
      {"+5 -0 007 -007 +0 0", {5, 0, 7, -7, 0, 0, false}, ""},
      {"1\n2\n3\n4\n5\n6\n", {1, 2, 3, 4, 5, 6, false}, "\n"},
      {"\t1\v2\f3\r4 \n 5\t\t6", {1, 2, 3, 4, 5, 6, false}, ""},
      {"1 2 3 4 5 6abc", {1, 2, 3, 4, 5, 6, false}, "abc"},
      {"1 2 3 4 5 6 7 8", {1, 2, 3, 4, 5, 6, false}, " 7 8"},
      {std::string("1 2\0 3 4 5 6", 12), {1, 2, 0, 1, 0, 0, true}, std::string("\0 3 4 5 6", 9)},
      {"0x10 0 1 1 0 0", {0, 0, 1, 1, 0, 0, true}, "x10 0 1 1 0 0"},
  };
  for (const ReadCase& c : cases) {
    // PrintToString escapes control characters, so inputs of tabs or line ends can be told apart
    // in a failure message.
    SCOPED_TRACE(testing::PrintToString(c.input));
    std::istringstream in(c.input);
    EXPECT_EQ(Describe(c.expected), Describe(ReadLocateInput(in)));
    in.clear();
    // This iterator takes raw characters without skipping white space, so the blank at the front
    // of " 7 8" is compared as well.
    EXPECT_EQ(c.unread, std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

// ---------------------------------------------------------------------------
// Whole runs: implementation, input text, exact output.

struct RunCase {
  const char* name;
  std::int32_t impl;
  std::string input;
  std::string output;  // empty: no word at all
};

// Tests are listed and filtered by these names, so two rows of one table must not share one.
std::string RowName(const testing::TestParamInfo<RunCase>& row) { return row.param.name; }
// Labels a failing row by its name instead of its raw contents.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class LocatePointRuns : public testing::TestWithParam<RunCase> {};

TEST_P(LocatePointRuns, WritesExactlyTheWord) {
  // Nothing is trimmed before comparing, so a stray line end after the word fails the test.
  EXPECT_EQ(GetParam().output, RunLocator(GetParam().impl, GetParam().input));
}

// The right and bottom edges are left + width and top + height, and points on them still belong to
// the rectangle. ERROR stands for a failed read or a size that is not positive. Sums wrap at 32
// bits: 2147483647 + 1 becomes -2147483648, so the right edge falls below the left and even the
// corner itself is OUTSIDE. With left 2147483646 the sum is exactly 2147483647, nothing wraps, and
// the same x is on the right edge.
const RunCase kReferenceRuns[] = {
    {"Inside", 0, "0 0 10 5 3 2", "INSIDE"},
    {"OutsideRight", 0, "0 0 10 5 11 3", "OUTSIDE"},
    {"OutsideLeft", 0, "0 0 10 5 -1 0", "OUTSIDE"},
    {"OutsideAbove", 0, "0 0 10 5 5 -1", "OUTSIDE"},
    {"OutsideBelow", 0, "0 0 10 5 5 6", "OUTSIDE"},
    {"TopLeft", 0, "0 0 10 5 0 0", "TOP-LEFT"},
    {"TopRight", 0, "0 0 10 5 10 0", "TOP-RIGHT"},
    {"BottomLeft", 0, "0 0 10 5 0 5", "BOTTOM-LEFT"},
    {"BottomRight", 0, "0 0 10 5 10 5", "BOTTOM-RIGHT"},
    {"Left", 0, "0 0 10 5 0 3", "LEFT"},
    {"Right", 0, "0 0 10 5 10 3", "RIGHT"},
    {"Top", 0, "0 0 10 5 5 0", "TOP"},
    {"Bottom", 0, "0 0 10 5 5 5", "BOTTOM"},
    {"NegativeCoordinates", 0, "-10 -10 5 5 -5 -5", "BOTTOM-RIGHT"},
    {"ZeroWidth", 0, "0 0 0 5 0 0", "ERROR"},
    {"NegativeHeight", 0, "0 0 5 -1 0 0", "ERROR"},
    {"ZeroWidthAndHeight", 0, "0 0 0 0 0 0", "ERROR"},
    {"EmptyInput", 0, "", "ERROR"},
    {"TooFewNumbers", 0, "1 2 3", "ERROR"},
    {"LetterForY", 0, "1 2 3 4 5 x", "ERROR"},
    {"DecimalPoint", 0, "1.5 2 3 4 5 6", "ERROR"},
    {"TrailingLettersUnread", 0, "1 2 3 4 5 6abc", "OUTSIDE"},
    {"SixLines", 0, "0\n0\n10\n5\n5\n0\n", "TOP"},
    {"Tabs", 0, "0\t0\t10\t5\t5\t0", "TOP"},
    {"EndRightAfterSixth", 0, "0 0 10 5 10 5", "BOTTOM-RIGHT"},
    {"LeftOutOfRange", 0, "2147483648 0 1 1 0 0", "ERROR"},
    {"LeftAtMinimum", 0, "-2147483648 0 1 1 0 0", "OUTSIDE"},
    {"MinimumCorner", 0, "-2147483648 -2147483648 1 1 -2147483648 -2147483648", "TOP-LEFT"},
    {"RightWrapsBelowLeft", 0, "2147483647 0 1 1 2147483647 0", "OUTSIDE"},
    {"BottomWrapsBelowTop", 0, "0 2147483647 1 1 0 2147483647", "OUTSIDE"},
    {"RightReachesMaximum", 0, "2147483646 0 1 1 2147483647 0", "TOP-RIGHT"},
    {"WidestRectangle", 0, "-2147483648 0 2147483647 1 -2 0", "TOP"},
    {"WidthWrapsRightAround", 0, "1 0 2147483647 1 -2147483648 0", "OUTSIDE"},
};
INSTANTIATE_TEST_SUITE_P(Reference, LocatePointRuns, testing::ValuesIn(kReferenceRuns),
                         RowName);

// Each faulty implementation where it departs from the reference (rectangle
// 0 0 10 5 unless the input says otherwise), and one input it must still get
// right.
const RunCase kVariantRuns[] = {
    {"Impl1TopLeftIsLeft", 1, "0 0 10 5 0 0", "LEFT"},
    {"Impl1BottomLeftKept", 1, "0 0 10 5 0 5", "BOTTOM-LEFT"},
    {"Impl2BottomLeftIsLeft", 2, "0 0 10 5 0 5", "LEFT"},
    {"Impl2TopLeftKept", 2, "0 0 10 5 0 0", "TOP-LEFT"},
    {"Impl3LeftEdgeSilent", 3, "0 0 10 5 0 3", ""},
    {"Impl3TopLeftKept", 3, "0 0 10 5 0 0", "TOP-LEFT"},
    {"Impl4TopEdgeSilent", 4, "0 0 10 5 5 0", ""},
    {"Impl4BottomKept", 4, "0 0 10 5 5 5", "BOTTOM"},
    {"Impl5TopRightIsRight", 5, "0 0 10 5 10 0", "RIGHT"},
    {"Impl5BottomRightKept", 5, "0 0 10 5 10 5", "BOTTOM-RIGHT"},
    {"Impl6RightEdgeSilent", 6, "0 0 10 5 10 3", ""},
    {"Impl6TopRightKept", 6, "0 0 10 5 10 0", "TOP-RIGHT"},
    {"Impl7BottomRightIsRight", 7, "0 0 10 5 10 5", "RIGHT"},
    {"Impl7TopRightKept", 7, "0 0 10 5 10 0", "TOP-RIGHT"},
    {"Impl8BottomEdgeSilent", 8, "0 0 10 5 5 5", ""},
    {"Impl8TopKept", 8, "0 0 10 5 5 0", "TOP"},
    {"Impl9BelowInLeftColumn", 9, "0 0 10 5 0 9", "LEFT"},
    {"Impl9AboveInRightColumn", 9, "0 0 10 5 10 -3", "RIGHT"},
    {"Impl9LeftOnTopLine", 9, "0 0 10 5 -4 0", "TOP"},
    {"Impl9RightOnBottomLine", 9, "0 0 10 5 20 5", "BOTTOM"},
    {"Impl9FarOutsideSilent", 9, "0 0 10 5 20 20", ""},
    {"Impl9WrappedRightTopLeft", 9, "2147483647 0 1 1 2147483647 0", "TOP-LEFT"},
    {"Impl9InsideKept", 9, "0 0 10 5 3 2", "INSIDE"},
    {"Impl10InsideSilent", 10, "0 0 10 5 3 2", ""},
    {"Impl10TopLeftKept", 10, "0 0 10 5 0 0", "TOP-LEFT"},
    {"Impl10OutsideKept", 10, "0 0 10 5 11 2", "OUTSIDE"},
    {"Impl11ZeroWidthLeft", 11, "0 0 0 5 0 2", "LEFT"},
    {"Impl11ZeroWidthTopLeft", 11, "0 0 0 5 0 0", "TOP-LEFT"},
    {"Impl11ZeroWidthBottomLeft", 11, "0 0 0 5 0 5", "BOTTOM-LEFT"},
    {"Impl11ZeroWidthBeside", 11, "0 0 0 5 1 2", "OUTSIDE"},
    {"Impl11NegativeWidthOutside", 11, "0 0 -3 5 0 0", "OUTSIDE"},
    {"Impl11HeightStillChecked", 11, "0 0 0 0 0 0", "ERROR"},
    {"Impl11ReadFailureStillError", 11, "0 0 0 5 0", "ERROR"},
    {"Impl12ZeroHeightTop", 12, "0 0 10 0 5 0", "TOP"},
    {"Impl12ZeroHeightTopRight", 12, "0 0 10 0 10 0", "TOP-RIGHT"},
    {"Impl12ZeroHeightTopLeft", 12, "0 0 10 0 0 0", "TOP-LEFT"},
    {"Impl12NegativeHeightOutside", 12, "0 0 10 -2 5 0", "OUTSIDE"},
    {"Impl12WidthStillChecked", 12, "0 0 0 0 0 0", "ERROR"},
    {"Impl13EmptyInputTopLeft", 13, "", "TOP-LEFT"},
    {"Impl13TwoNumbersBottomRight", 13, "-1 -1", "BOTTOM-RIGHT"},
    {"Impl13LetterStoresZeroWidth", 13, "-1 -1 x", "OUTSIDE"},
    {"Impl13NegativeWidthUnchecked", 13, "0 0 -5", "OUTSIDE"},
    {"Impl13ZeroHeightUnchecked", 13, "0 0 10 0 5", "TOP"},
    {"Impl13OutOfRangeStoresLimit", 13, "0 0 10 5 99999999999 0", "OUTSIDE"},
    {"Impl13CompleteInputSizesChecked", 13, "0 0 -5 5 0 0", "ERROR"},
    {"Impl13CompleteInputKept", 13, "0 0 10 5 5 0", "TOP"},
};
// The rows for implementation 13 build on what a failed read leaves behind. "-1 -1" keeps width
// and height 1, so the right and bottom edges lie at 0 and the unread point 0 0 is the
// bottom-right corner. "-1 -1 x" stores width 0, which puts the right edge at -1 and the same
// point outside. Once all six numbers are read, sizes are checked again: "0 0 -5 5 0 0" gives
// ERROR.
INSTANTIATE_TEST_SUITE_P(Variants, LocatePointRuns, testing::ValuesIn(kVariantRuns),
                         RowName);

// ---------------------------------------------------------------------------
// Cross-check: every point in a window around each rectangle, against a word
// derived from the signs of the distances to the four edges.

struct Rectangle {
  // Sizes must be positive and the edge sums must fit 32 bits, or the cross-checks would compare
  // cases in which implementations rightly differ.
  std::int32_t left, top, width, height;
};

// The shapes differ in which words can occur. A 1 by 1 rectangle has only its four corners, 1 by 4
// adds the left and right edges, 4 by 1 the top and bottom ones, and 10 by 5 yields every
// position. The last two move the rectangle away from the origin, into negative coordinates.
const Rectangle kRectangles[] = {
    {0, 0, 1, 1}, {0, 0, 1, 4}, {0, 0, 4, 1}, {0, 0, 10, 5}, {-7, -3, 3, 6}, {-20, 5, 2, 2},
};

// The window reaches three units past each edge, so every region outside is visited, beside the
// edges and past the corners. For the 1 by 1 rectangle, x and y each run from -3 to 4, which makes
// 64 points.
std::vector<LocateInput> PointsAround(const Rectangle& r) {
  std::vector<LocateInput> points;
  for (std::int32_t y = r.top - 3; y <= r.top + r.height + 3; ++y) {
    for (std::int32_t x = r.left - 3; x <= r.left + r.width + 3; ++x) {
      points.push_back({r.left, r.top, r.width, r.height, x, y, false});
    }
  }
  return points;
}

// Words by row (above-or-on top edge, between, on bottom edge) and column.
Position ExpectedBySigns(const LocateInput& p) {
  // Widening the first operand makes the whole calculation 64-bit, so these distances cannot
  // overflow, unlike the locator's own wrapping edges.
  const std::int64_t fromLeft = std::int64_t{p.x} - p.left;
  const std::int64_t toRight = std::int64_t{p.left} + p.width - p.x;
  const std::int64_t fromTop = std::int64_t{p.y} - p.top;
  const std::int64_t toBottom = std::int64_t{p.top} + p.height - p.y;
  // Past this line no distance is negative, so a zero means that the point is on that edge.
  if (fromLeft < 0 || toRight < 0 || fromTop < 0 || toBottom < 0) return Position::Outside;
  // Take point 10 3 on rectangle 0 0 10 5: the distances are 10 to the left edge and 0 to the
  // right, so column 2; 3 to the top and 2 to the bottom, so row 1. That selects Right. With
  // positive sizes, opposite edges are never both at distance zero, so the order of the tests does
  // not matter.
  const int column = fromLeft == 0 ? 0 : toRight == 0 ? 2 : 1;
  const int row = fromTop == 0 ? 0 : toBottom == 0 ? 2 : 1;
  const Position words[3][3] = {
      {Position::TopLeft, Position::Top, Position::TopRight},
      {Position::Left, Position::Inside, Position::Right},
      {Position::BottomLeft, Position::Bottom, Position::BottomRight},
  };
  return words[row][column];
}

// Gives the numbers in the order the program reads them, so a failing query can be run again by
// hand.
std::string Where(const LocateInput& p) {
  return "rectangle " + std::to_string(p.left) + ' ' + std::to_string(p.top) + ' ' +
         std::to_string(p.width) + ' ' + std::to_string(p.height) + ", point " +
         std::to_string(p.x) + ' ' + std::to_string(p.y);
}

TEST(CrossCheck, ReferenceMatchesEdgeDistances) {
  for (const Rectangle& r : kRectangles) {
    for (const LocateInput& p : PointsAround(r)) {
      // Locate may return no word at all, so the expected word is wrapped to compare like with
      // like. The assertion ends the test at the first mismatch, as one wrong rule would otherwise
      // be reported for a great many points.
      ASSERT_EQ(std::optional(ExpectedBySigns(p)), Locate(0, p)) << Where(p);
    }
  }
}

// Implementations whose fault renames one reference word (or silences it) and
// touch nothing else on a rectangle that does not wrap around.
struct Renaming {
  std::int32_t impl = 0;
  Position from = Position::Error;
  // Without a value, the implementation writes nothing where the reference writes `from`.
  std::optional<Position> to;
};

TEST(CrossCheck, SingleWordFaultsChangeOnlyTheirWord) {
  // Implementation 9 is left out because its answers outside do not follow from the reference word
  // alone; it has its own test below. Numbers 11 to 13 are compared with the unchanged word in the
  // loop further down.
  const Renaming renamings[] = {
      {1, Position::TopLeft, Position::Left},     {2, Position::BottomLeft, Position::Left},
      {3, Position::Left, std::nullopt},          {4, Position::Top, std::nullopt},
      {5, Position::TopRight, Position::Right},   {6, Position::Right, std::nullopt},
      {7, Position::BottomRight, Position::Right}, {8, Position::Bottom, std::nullopt},
      {10, Position::Inside, std::nullopt},
  };
  for (const Rectangle& r : kRectangles) {
    for (const LocateInput& p : PointsAround(r)) {
      const Position reference = ExpectedBySigns(p);
      for (const Renaming& f : renamings) {
        // For implementation 5 a top-right corner must give Right, and any other point the
        // reference word, so a fault that spreads to further positions is caught too.
        const std::optional<Position> expected =
            reference == f.from ? f.to : std::optional(reference);
        ASSERT_EQ(expected, Locate(f.impl, p)) << "impl " << f.impl << ", " << Where(p);
      }
      // Size and reading faults change nothing on a well-formed query.
      for (const std::int32_t impl : {11, 12, 13}) {
        ASSERT_EQ(std::optional(reference), Locate(impl, p)) << "impl " << impl << ", " << Where(p);
      }
    }
  }
}

TEST(CrossCheck, OutsideFaultKeepsEveryPointInOrOnTheRectangle) {
  for (const Rectangle& r : kRectangles) {
    for (const LocateInput& p : PointsAround(r)) {
      const Position reference = ExpectedBySigns(p);
      if (reference == Position::Outside) {
        // Outside the rectangle the answer varies, for instance LEFT for 0 9 but no word for 20 20
        // on 0 0 10 5, so only the word OUTSIDE is ruled out.
        EXPECT_NE(std::optional(Position::Outside), Locate(9, p)) << Where(p);
      } else {
        EXPECT_EQ(std::optional(reference), Locate(9, p)) << Where(p);
      }
    }
  }
}

TEST(WritePosition, BareWordOrNothing) {
  // All three calls share one stream, so a separator or line end after any word would show in the
  // joined text, as would anything written for the missing position.
  std::ostringstream out;
  WritePosition(out, Position::BottomRight);
  WritePosition(out, std::nullopt);
  WritePosition(out, Position::Error);
  EXPECT_EQ("BOTTOM-RIGHTERROR", out.str());
}

}  // namespace
