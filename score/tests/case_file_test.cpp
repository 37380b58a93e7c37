// Tests of the case-file reader: good lines into cases, bad lines into errors
// that name the file, the line and what is wrong.
#include "score/cases/case_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "score/cases/case_digest.h"
#include "tests/support/temp_dir.h"

namespace locate_score {

namespace {

// Checks the case-file reader from single lines up to whole files, and the escaping that writes
// inputs back as case lines. The first tests feed text straight to ParseCases and compare the
// cases it gives, or its errors as Describe words them. Those of ReadCaseFiles add standard input,
// files that cannot be read, the cap on a line's length and names used twice. ReadCaseWindow is
// then held against a whole read cut down to the same window. The last tests turn bytes into text
// and, by way of ParseCases, back into the same bytes.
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
      {"n: not a name: 1 => TOP", "n", "not a name: 1", "TOP"},
      {R"(\x64 e: 1 => TOP)", "line-1", "d e: 1", "TOP"},
      {R"(d e\x3A 1 => TOP)", "line-1", "d e: 1", "TOP"},
      {"\xEF\xBB\xBF" "bom: 1 => TOP", "bom", "1", "TOP"},
      {"\xEF\xBB\xBF" "1 => TOP", "line-1", "1", "TOP"},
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
    EXPECT_EQ(c.name, parsed.cases[0].Name());
    EXPECT_EQ(c.input, parsed.cases[0].Input());
    EXPECT_EQ(c.expected, parsed.cases[0].Expected());
  }
}

struct BadLine {
  std::string line;
  std::string error;
};

// Each line breaks the format in one place and must give exactly one error and no case. The row `1
// \x` has both a cut-off escape and no arrow, and shows that the missing arrow is the one
// reported.
TEST(ParseCases, BadLines) {
  // The words are listed in the reader's own order, as the whole message is compared. A change to
  // the list or its order has to be made here too, and in the long-file test below.
  const std::string words =
      "(OUTSIDE, INSIDE, TOP-LEFT, TOP-RIGHT, BOTTOM-LEFT, BOTTOM-RIGHT, LEFT, RIGHT, TOP, "
      "BOTTOM, ERROR) nor empty";
  const std::string known = R"((known: \n \t \r \v \f \s \\ \xHH))";
  const std::string noBlanks = R"(a name has no blanks (write a ':' of the input as \x3A))";
  const BadLine lines[] = {
      {"0 0 10 5 5 0 TOP", "f:1: no '=>' between the input and the expected answer"},
      {"d e: 0 0 10 5 5 0 => TOP", "f:1: 'd e' is not a name: " + noBlanks},
      {"not a name: 1 => TOP", "f:1: 'not a name' is not a name: " + noBlanks},
      {" 1\t2 : 3 => ERROR", R"(f:1: '1\t2' is not a name: )" + noBlanks},
      {"\xEF\xBB\xBF" "d e: 1 => TOP", "f:1: 'd e' is not a name: " + noBlanks},
      {"name: 0 0 10 5 5 0", "f:1: no '=>' between the input and the expected answer"},
      {"0 0 10 5 5 0 = > TOP", "f:1: no '=>' between the input and the expected answer"},
      {"0 0 10 5 5 0 => top", "f:1: 'top' is not a position word " + words},
      {"0 0 10 5 5 0 => TOP LEFT", "f:1: 'TOP LEFT' is not a position word " + words},
      {"0 0 10 5 5 0 => NOTHING", "f:1: 'NOTHING' is not a position word " + words},
      {"0 0 10 5 5 0 => TOP\r\r", R"(f:1: 'TOP\r' is not a position word )" + words},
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
  EXPECT_EQ("line-5", parsed.cases[0].Name());
  EXPECT_EQ(5, parsed.cases[0].Line());
  EXPECT_EQ("INSIDE", parsed.cases[0].Expected());
  EXPECT_EQ("corner", parsed.cases[1].Name());
  EXPECT_EQ(7, parsed.cases[1].Line());
  EXPECT_EQ("line-9", parsed.cases[2].Name());
  EXPECT_EQ("cases.txt", parsed.cases[2].File());
  ASSERT_EQ(2U, parsed.errors.size());
  EXPECT_EQ("cases.txt:6: no '=>' between the input and the expected answer",
            Describe(parsed.errors[0]));
  EXPECT_EQ(8, parsed.errors[1].line);
}

// A file of several MiB is parsed in pieces side by side: every line keeps
// its number, name and error whichever piece it falls in, and lines of every
// kind and of many lengths meet the cuts.
TEST(ParseCases, LongFileReadInPiecesKeepsEveryLine) {
  struct Kind {
    std::string line;  // "#" after the first byte stands for the line's number
    std::string testCase;  // "name|input|expected", "" for a line that is no case
    std::string error;
  };
  const Kind kinds[] = {
      {"c#: 0 0 10 5 3 2 => INSIDE", "c#|0 0 10 5 3 2|INSIDE", ""},
      {"0 0 10 5 5 0 => TOP\r", "line-#|0 0 10 5 5 0|TOP", ""},
      {"# a comment #", "", ""},
      {" \t ", "", ""},
      {"bad line #", "", "no '=>' between the input and the expected answer"},
      {"  \\x30 0 10 5 0 0\\s =>  TOP-LEFT  ", "line-#|0 0 10 5 0 0 |TOP-LEFT", ""},
      {"w#: 1 => LOWER", "", "'LOWER' is not a position word (OUTSIDE, INSIDE, TOP-LEFT, TOP-RIGHT, "
                               "BOTTOM-LEFT, BOTTOM-RIGHT, LEFT, RIGHT, TOP, BOTTOM, ERROR) nor empty"},
      {"", "", ""},
  };
  const auto withNumber = [](std::string text, std::size_t number) {
    const std::size_t at = text.find('#', 1);
    return at == std::string::npos ? text : text.replace(at, 1, std::to_string(number));
  };
  std::string text = "\xEF\xBB\xBF";
  std::vector<std::string> cases;
  std::vector<std::string> errors;
  std::size_t number = 0;
  while (text.size() < 6 * kMaxLineBytes) {
    ++number;
    // Kinds and paddings of blanks out of step, so that the cuts fall on
    // each kind at one place or another.
    const Kind& kind = kinds[(number * 7 + number / 5) % std::size(kinds)];
    text += std::string(number % 13, ' ') + withNumber(kind.line, number) + "\n";
    if (!kind.testCase.empty()) {
      cases.push_back(std::to_string(number) + "|" + withNumber(kind.testCase, number));
    }
    if (!kind.error.empty()) errors.push_back("big.cases:" + std::to_string(number) + ": " + kind.error);
  }
  text += "last: 0 0 10 5 3 2 => INSIDE";  // no line end at the end of the file
  cases.push_back(std::to_string(number + 1) + "|last|0 0 10 5 3 2|INSIDE");

  const CaseFile parsed = ParseCases(text, "big.cases");
  std::vector<std::string> parsedCases;
  for (const TestCase& c : parsed.cases) {
    EXPECT_EQ("big.cases", c.File());
    parsedCases.push_back(std::to_string(c.Line()) + "|" + c.Name() + "|" + std::string(c.Input()) + "|" +
                          std::string(c.Expected()));
  }
  std::vector<std::string> parsedErrors;
  for (const CaseError& error : parsed.errors) parsedErrors.push_back(Describe(error));
  EXPECT_EQ(cases, parsedCases);
  EXPECT_EQ(errors, parsedErrors);
}

TEST(ReadCaseFiles, StandardInputAndUnreadableFiles) {
  std::istringstream in("a: 1 => ERROR\nb: 2 => ERROR\n");
  const std::vector<std::string> paths = {"-", "/nonexistent/cases.txt", "/", "-"};
  const CaseFile read = ReadCaseFiles(paths, in);
  ASSERT_EQ(2U, read.cases.size());
  EXPECT_EQ("<stdin>", read.cases[1].File());
  EXPECT_EQ(2, read.cases[1].Line());
  ASSERT_EQ(2U, read.errors.size());
  EXPECT_EQ("/nonexistent/cases.txt: cannot read: No such file or directory",
            Describe(read.errors[0]));
  EXPECT_EQ("/: cannot read: Is a directory", Describe(read.errors[1]));
}

// A line over the cap stops the reading of its file there, with an error at
// that line: what came before it is read, what comes after it is not.
TEST(ReadCaseFiles, StopsAtALineOverTheCap) {
  // A case of `length` bytes: a name, blanks and an expected ERROR.
  const auto caseOf = [](std::size_t length) { return "long: " + std::string(length - 15, ' ') + " => ERROR"; };
  const std::string over = "<stdin>:3: line longer than 1 MiB (1048576 bytes): the rest of the file is not read";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> cases;
    std::vector<std::string> errors;
  } rows[] = {
      {"a line as long as the cap", "a: 1 => ERROR\n\n" + caseOf(kMaxLineBytes) + "\n", {"a", "long"}, {}},
      {"a line a byte longer", "a: 1 => ERROR\n\n" + caseOf(kMaxLineBytes + 1) + "\nb: 2 => ERROR\n", {"a"},
       {over}},
      {"the errors before it kept", "a: 1 => ERROR\nno arrow\n" + std::string(kMaxLineBytes + 1, 'x'), {"a"},
       {"<stdin>:2: no '=>' between the input and the expected answer", over}},
      {"zero bytes and no line end", "a: 1 => ERROR\n\n" + std::string(3 * kMaxLineBytes, '\0'), {"a"}, {over}},
      {"a first line as long as the cap after a byte order mark", "\xEF\xBB\xBF" + caseOf(kMaxLineBytes) + "\n",
       {"long"}, {}},
      {"a first line a byte longer after a byte order mark", "\xEF\xBB\xBF" + caseOf(kMaxLineBytes + 1), {},
       {"<stdin>:1" + over.substr(std::string("<stdin>:3").size())}},
  };
  // Standard input, and a regular file, which is read into room made from
  // its size.
  const TempDir dir;
  const std::string file = dir / "long.cases";
  for (const auto& row : rows) {
    for (const std::string& path : {std::string("-"), file}) {
      SCOPED_TRACE(std::string(row.name) + " from " + path);
      WriteFile(file, row.text);
      std::istringstream in(row.text);
      const std::vector<std::string> paths = {path};
      const CaseFile read = ReadCaseFiles(paths, in);
      std::vector<std::string> names;
      for (const TestCase& c : read.cases) names.push_back(c.Name());
      std::vector<std::string> errors;
      for (const CaseError& error : read.errors) errors.push_back(Describe(error));
      std::vector<std::string> expected = row.errors;
      for (std::string& error : expected) {
        if (path != "-") error.replace(0, std::string("<stdin>").size(), file);
      }
      EXPECT_EQ(row.cases, names);
      EXPECT_EQ(expected, errors);
    }
  }
}

// Regular files only, as for the files found in a folder: a FIFO no one
// writes to is refused at once, not waited on, and so is a device.
TEST(ReadCaseFiles, RegularFilesOnly) {
  const TempDir dir;
  WriteFile(dir / "a.cases", "a: 1 => ERROR\n");
  // Nothing ever opens the other end, so a plain blocking open for reading would hang the test
  // here instead of failing it.
  ASSERT_EQ(0, mkfifo((dir / "pipe").c_str(), 0600));
  // A good file comes first, to show that it is still read beside the refused ones. Without "-"
  // among the paths, the empty stream is only there to fill the argument.
  const std::vector<std::string> paths = {dir / "a.cases", dir / "pipe", "/dev/null", "/"};
  std::istringstream in;
  const CaseFile read = ReadCaseFiles(paths, in, Opening::RegularOnly);
  ASSERT_EQ(1U, read.cases.size());
  std::vector<std::string> errors;
  for (const CaseError& error : read.errors) errors.push_back(Describe(error));
  // The folder's path is joined to the file name and the message in one go, which gives the same
  // text as joining them in turn.
  EXPECT_EQ((std::vector<std::string>{dir / "pipe: cannot read: a FIFO, not a regular file",
                                      "/dev/null: cannot read: a character device, not a regular file",
                                      "/: cannot read: a folder, not a regular file"}),
            errors);
}

// Names key the cases in the reports, so a name two cases share is an error
// at the later one; generated names of two files do not clash.
TEST(ReadCaseFiles, RepeatedNames) {
  const std::string allThirteen = std::string(EXAMPLES_DIR) + "/all-thirteen.cases";
  const std::string careless = std::string(EXAMPLES_DIR) + "/careless.cases";
  const struct {
    const char* name;
    std::string file;  // read before standard input
    std::string input;
    std::vector<std::string> errors;
  } cases[] = {
      {"twice in one file", careless, "a: 1 => ERROR\nb: 2 => ERROR\na: 3 => ERROR\n",
       {"<stdin>:3: 'a' already names the case at <stdin>:1"}},
      {"in two files", allThirteen, "\ntop-left: 0 0 10 5 0 0 => TOP-LEFT\n",
       {"<stdin>:2: 'top-left' already names the case at " + allThirteen + ":6"}},
      {"a written name that another line has", careless, "line-4: 1 => ERROR\n",
       {"<stdin>:1: 'line-4' already names the case at " + careless + ":4"}},
      {"generated names of two files", careless, "\n\n1 => ERROR\n2 => ERROR\n", {}},
      {"three times", allThirteen, "x: 1 => ERROR\nx: 2 => ERROR\nx: 3 => ERROR\n",
       {"<stdin>:2: 'x' already names the case at <stdin>:1",
        "<stdin>:3: 'x' already names the case at <stdin>:1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    const std::vector<std::string> paths = {c.file, "-"};
    std::vector<std::string> errors;
    // The loop runs over a member of the temporary result, which keeps that whole result alive
    // until the loop ends.
    for (const CaseError& error : ReadCaseFiles(paths, in).errors) errors.push_back(Describe(error));
    EXPECT_EQ(c.errors, errors);
  }
}

// A part of a run reads only its window of the cases, yet gives the same
// cases, count, digest and errors as a whole read cut to that window, from
// short files to one read in pieces, with names, repeats and errors anywhere.
// A case is a view of its file's text and of its input decoded beside it:
// its copies keep those, the CaseFile that read them moved and gone, and
// its name is read off its line, never off its decoded input.
TEST(TestCase, KeepsItsBytesPastItsCaseFile) {
  const TempDir dir;
  const std::string file = dir / "a.cases";
  WriteFile(file, "\xEF\xBB\xBF" "first: 1\\s2 => TOP\n3 4 => LEFT\n  \\x62: 5 => ERROR\nc:\\x41=>\n");
  std::vector<TestCase> kept;
  {
    const std::vector<std::string> paths = {file};
    std::istringstream in;
    CaseFile read = ReadCaseFiles(paths, in);
    const CaseFile moved = std::move(read);
    kept = moved.cases;
  }
  std::vector<std::string> described;
  described.reserve(kept.size());
  for (const TestCase& c : kept) {
    described.push_back(c.File() + ":" + std::to_string(c.Line()) + "|" + c.Name() + "|" + std::string(c.Input()) +
                        "|" + std::string(c.Expected()));
  }
  EXPECT_EQ((std::vector<std::string>{file + ":1|first|1 2|TOP", file + ":2|line-2|3 4|LEFT",
                                      file + ":3|line-3|b: 5|ERROR", file + ":4|c|A|"}),
            described);
}

// A case made whole, as a part's are, gives back what it was made of, a
// line past 2^32 and a name no case file could give included.
TEST(TestCase, MadeWholeGivesBackWhatItWasMadeOf) {
  const struct {
    std::string name;
    std::string file;
    std::size_t line;
    std::string input;
    std::string expected;
  } rows[] = {
      {"c", "f.cases", 3, "0 0 10 5 0 0", "TOP-LEFT"},
      {"a,\"b\" c", "a\nb", std::size_t{5} << 32U | 7U, std::string("\0\xFF", 2), ""},
      {"", "", 0, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TestCase c(row.name, row.file, row.line, row.input, row.expected);
    EXPECT_EQ(row.name, c.Name());
    EXPECT_EQ(row.file, c.File());
    EXPECT_EQ(row.line, c.Line());
    EXPECT_EQ(row.input, c.Input());
    EXPECT_EQ(row.expected, c.Expected());
  }
}

TEST(ReadCaseWindow, GivesTheWholeReadCutToTheWindow) {
  std::string big = "\xEF\xBB\xBF# a long file, read in pieces\n";
  while (big.size() < 3 * kMaxLineBytes) {
    const std::size_t n = big.size();
    big += n % 3 == 0 ? "\n" : (n % 3 == 1 ? "  0 0 10 5 3 \\x32 =>  INSIDE \r\n" : "0 0 10 5 5 0 => TOP\n");
  }
  const std::string plain = "0 0 10 5 3 2 => INSIDE\n# comment\n\na: 0 0 10 5 0 0 => TOP-LEFT\n";
  const struct {
    const char* name;
    std::vector<std::string> files;  // "-" for standard input, which the last one is
    std::string input;
  } rows[] = {
      {"one short file", {"x.cases"}, ""},
      {"a file and standard input", {"x.cases", "-"}, "b: 1 2 3 4 5 6 =>\nc: 0 0 1 1 0 0 => TOP-LEFT\n"},
      {"a file read in pieces", {"big.cases", "x.cases"}, ""},
      {"a name given in two files", {"x.cases", "-"}, "a: 1 => ERROR\n"},
      {"a given name like a made one", {"x.cases", "-"}, "line-1: 1 => ERROR\nline-7: 2 => ERROR\n"},
      {"a given name that a made one has", {"x.cases", "-"}, "\nline-1: 1 => ERROR\n"},
      {"an error after the window", {"big.cases", "-"}, "no arrow\n"},
      {"an unreadable file", {"x.cases", "missing.cases"}, ""},
      {"a line over the cap", {"x.cases", "-"}, "a: 1 => ERROR\n" + std::string(kMaxLineBytes + 1, 'x')},
  };
  const TempDir dir;
  WriteFile(dir / "x.cases", plain);
  WriteFile(dir / "big.cases", big);
  const auto described = [](const CaseFile& file) {
    std::vector<std::string> lines;
    for (const TestCase& c : file.cases) {
      lines.push_back(c.File() + ":" + std::to_string(c.Line()) + "|" + c.Name() + "|" + std::string(c.Input()) + "|" +
                      std::string(c.Expected()));
    }
    for (const CaseError& error : file.errors) lines.push_back(Describe(error));
    return lines;
  };
  for (const auto& row : rows) {
    std::vector<std::string> paths;
    for (const std::string& file : row.files) paths.push_back(file == "-" ? file : dir / file);
    std::istringstream wholeIn(row.input);
    CaseFile whole = ReadCaseFiles(paths, wholeIn);
    Digest digest;
    for (const TestCase& c : whole.cases) digest.Add(CaseHash(c.File(), c.Line(), c.Name(), c.Input(), c.Expected()));
    const std::size_t total = whole.errors.empty() ? whole.cases.size() : 0;
    const CaseWindow windows[] = {{0, 0}, {0, 1}, {1, 3}, {0, total}, {total / 2, total}, {total, total}};
    for (const CaseWindow window : windows) {
      SCOPED_TRACE(std::string(row.name) + ", cases " + std::to_string(window.begin) + " to " +
                   std::to_string(window.end));
      std::istringstream in(row.input);
      std::size_t told = 0;
      const WindowRead read = ReadCaseWindow(paths, in, [&](std::size_t all) {
        told = all;
        return window;
      });
      CaseFile expected = whole;
      if (whole.errors.empty()) {
        const auto at = [&](std::size_t place) {
          return expected.cases.begin() + static_cast<std::ptrdiff_t>(std::min(place, expected.cases.size()));
        };
        expected.cases.erase(at(window.end), expected.cases.end());
        expected.cases.erase(expected.cases.begin(), at(window.begin));
        EXPECT_EQ(total, told);
        EXPECT_EQ(total, read.total);
        EXPECT_EQ(digest.sum, read.digest.sum);
        EXPECT_EQ(digest.factor, read.digest.factor);
      }
      EXPECT_EQ(described(expected), described(read.file));
    }
  }
}

TEST(EscapeInput, WritesWhatTheReaderTakesBack) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"0 0 10 5 3 2", "0 0 10 5 3 2"},
      {"", ""},
      {" 1 2 ", R"(\s1 2\s)"},
      {"  ", R"(\s\s)"},
      {"1\n2\t3\r\v\f", R"(1\n2\t3\r\v\f)"},
      {"a\\b", R"(a\\b)"},
      {"\x1b[2J\x7f", R"(\x1B[2J\x7F)"},
      {std::string("\0", 1), R"(\x00)"},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
      {"\xC2\x9B" "1", R"(\xC2\x9B1)"},
      // The bidirectional controls and the line and paragraph separators,
      // between the characters next to them, which are kept.
      // NOLINTBEGIN(misc-misleading-bidirectional): the controls escaped
      {"\xD8\x9B\xD8\x9C\xD8\x9D", "\xD8\x9B" R"(\xD8\x9C)" "\xD8\x9D"},
      {"\xE2\x80\x8D\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\x90", "\xE2\x80\x8D" R"(\xE2\x80\x8E\xE2\x80\x8F)" "\xE2\x80\x90"},
      {"\xE2\x80\xA7\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF",
       "\xE2\x80\xA7" R"(\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAE)" "\xE2\x80\xAF"},
      {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA", "\xE2\x81\xA5" R"(\xE2\x81\xA6\xE2\x81\xA9)" "\xE2\x81\xAA"},
      // NOLINTEND(misc-misleading-bidirectional)
      {"\xFF\xC3", R"(\xFF\xC3)"},
      {"\xED\xA0\x80", R"(\xED\xA0\x80)"},
      {"\xC0\xAF", R"(\xC0\xAF)"},
      {"a => b: c", "a => b: c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, EscapeInput(c.bytes));
  }
}

// Every byte, and every pair of bytes, reads back as itself once written as
// a case line, expecting a word or no output.
TEST(EscapeInput, EveryPairOfBytesReadsBack) {
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second >= 0) bytes += static_cast<char>(second);
      const std::string expected = second % 2 == 0 ? "ERROR" : "";
      const CaseFile parsed = ParseCases(CaseLine("n", bytes, expected), "f");
      ASSERT_EQ(1U, parsed.cases.size()) << first << ' ' << second;
      ASSERT_EQ(bytes, parsed.cases[0].Input()) << first << ' ' << second;
      ASSERT_EQ(expected, parsed.cases[0].Expected()) << first << ' ' << second;
      ASSERT_EQ("n", parsed.cases[0].Name());
    }
  }
}

}  // namespace

}  // namespace locate_score
