// Tests of the case-file reader: good lines into cases, bad lines into errors
// that name the file, the line and what is wrong.
#include "score/case_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct GoodLine {
  std::string line;
  std::string name;
  std::string input;
  std::string expected;
};

TEST(ParseCases, GoodLines) {
  const GoodLine lines[] = {
      {"top-edge: 0 0 10 5 5 0 => TOP", "top-edge", "0 0 10 5 5 0", "TOP"},
      {"0 0 10 5 3 2 => INSIDE", "line-1", "0 0 10 5 3 2", "INSIDE"},
      {"empty-input: => ERROR", "empty-input", "", "ERROR"},
      {"silent: 0 0 10 5 5 0 =>", "silent", "0 0 10 5 5 0", ""},
      {"  \tpadded:\t 1 2  =>  BOTTOM-RIGHT \t", "padded", "1 2", "BOTTOM-RIGHT"},
      {"A.b_9-x: 1 => LEFT", "A.b_9-x", "1", "LEFT"},
      {"a => b: 1 => RIGHT", "line-1", "a => b: 1", "RIGHT"},
      {"not a name: 1 => TOP", "line-1", "not a name: 1", "TOP"},
      {":1 => TOP", "line-1", ":1", "TOP"},
      {"n:1=>TOP", "n", "1", "TOP"},
      {"crlf: 1 2 => OUTSIDE\r", "crlf", "1 2", "OUTSIDE"},
      {R"(esc: 1\n2\t3\r4\v5\f6\s\\ => ERROR)", "esc", "1\n2\t3\r4\v5\f6 \\", "ERROR"},
      {R"(hex: \x41\x7a\x00\xFF => ERROR)", "hex", std::string("Az\0\xFF", 4), "ERROR"},
      {R"(kept-blanks: \s 1 2 \s => ERROR)", "kept-blanks", "  1 2  ", "ERROR"},
      {"utf8: 1 2 \xC3\xA9 => ERROR", "utf8", "1 2 \xC3\xA9", "ERROR"},
  };
  for (const GoodLine& c : lines) {
    SCOPED_TRACE(c.line);
    const CaseFile parsed = ParseCases(c.line, "f");
    ASSERT_TRUE(parsed.errors.empty()) << Describe(parsed.errors.front());
    ASSERT_EQ(1U, parsed.cases.size());
    EXPECT_EQ(c.name, parsed.cases[0].name);
    EXPECT_EQ(c.input, parsed.cases[0].input);
    EXPECT_EQ(c.expected, parsed.cases[0].expected);
  }
}

struct BadLine {
  std::string line;
  std::string error;
};

TEST(ParseCases, BadLines) {
  const std::string words =
      "(OUTSIDE, INSIDE, TOP-LEFT, TOP-RIGHT, BOTTOM-LEFT, BOTTOM-RIGHT, LEFT, RIGHT, TOP, "
      "BOTTOM, ERROR) nor empty";
  const std::string known = R"((known: \n \t \r \v \f \s \\ \xHH))";
  const BadLine lines[] = {
      {"0 0 10 5 5 0 TOP", "f:1: no '=>' between the input and the expected answer"},
      {"name: 0 0 10 5 5 0", "f:1: no '=>' between the input and the expected answer"},
      {"0 0 10 5 5 0 = > TOP", "f:1: no '=>' between the input and the expected answer"},
      {"0 0 10 5 5 0 => top", "f:1: 'top' is not a position word " + words},
      {"0 0 10 5 5 0 => TOP LEFT", "f:1: 'TOP LEFT' is not a position word " + words},
      {"0 0 10 5 5 0 => NOTHING", "f:1: 'NOTHING' is not a position word " + words},
      {"0 0 10 5 5 0 => TOP\r\r", "f:1: 'TOP\r' is not a position word " + words},
      {R"(1 \q 2 => ERROR)", "f:1: unknown escape '\\q' " + known},
      {R"(1 \" 2 => ERROR)", "f:1: unknown escape '\\\"' " + known},
      {R"(1 \x4 => ERROR)", "f:1: '\\x' needs two hex digits"},
      {R"(1 \xG0 => ERROR)", "f:1: '\\x' needs two hex digits"},
      {R"(1 \x)", "f:1: no '=>' between the input and the expected answer"},
      {R"(1 \x => ERROR)", "f:1: '\\x' needs two hex digits"},
      {R"(1 2 \ => ERROR)", "f:1: '\\' ends the input"},
  };
  for (const BadLine& c : lines) {
    SCOPED_TRACE(c.line);
    const CaseFile parsed = ParseCases(c.line, "f");
    EXPECT_TRUE(parsed.cases.empty());
    ASSERT_EQ(1U, parsed.errors.size());
    EXPECT_EQ(c.error, Describe(parsed.errors[0]));
  }
}

// Skipped lines still count, so names and places follow the file's lines.
TEST(ParseCases, WholeFileKeepsLineNumbers) {
  const std::string text =
      "# a comment\n"
      "\n"
      "   # an indented comment\n"
      " \t \r\n"
      "0 0 10 5 3 2 => INSIDE\r\n"
      "bad line\n"
      "corner: 0 0 10 5 0 0 => TOP-LEFT\n"
      "1 => LOWER\n"
      "0 0 10 5 5 0 => TOP";  // no line end at the end of the file
  const CaseFile parsed = ParseCases(text, "cases.txt");
  ASSERT_EQ(3U, parsed.cases.size());
  EXPECT_EQ("line-5", parsed.cases[0].name);
  EXPECT_EQ(5, parsed.cases[0].line);
  EXPECT_EQ("INSIDE", parsed.cases[0].expected);
  EXPECT_EQ("corner", parsed.cases[1].name);
  EXPECT_EQ(7, parsed.cases[1].line);
  EXPECT_EQ("line-9", parsed.cases[2].name);
  EXPECT_EQ("cases.txt", parsed.cases[2].file);
  ASSERT_EQ(2U, parsed.errors.size());
  EXPECT_EQ("cases.txt:6: no '=>' between the input and the expected answer",
            Describe(parsed.errors[0]));
  EXPECT_EQ(8, parsed.errors[1].line);
}

TEST(ReadCaseFiles, StandardInputAndUnreadableFiles) {
  std::istringstream in("a: 1 => ERROR\nb: 2 => ERROR\n");
  const std::vector<std::string> paths = {"-", "/nonexistent/cases.txt", "/", "-"};
  const CaseFile read = ReadCaseFiles(paths, in);
  ASSERT_EQ(2U, read.cases.size());
  EXPECT_EQ("<stdin>", read.cases[1].file);
  EXPECT_EQ(2, read.cases[1].line);
  ASSERT_EQ(2U, read.errors.size());
  EXPECT_EQ("/nonexistent/cases.txt: cannot read: No such file or directory",
            Describe(read.errors[0]));
  EXPECT_EQ("/: cannot read: Is a directory", Describe(read.errors[1]));
}

}  // namespace
