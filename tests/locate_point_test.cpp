// Tests of the built locate-point program: argument vectors and standard
// input in, exact bytes on both output streams and the exit status out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_process.h"

namespace {

// Runs the built program as a child process and compares what it leaves on its streams, and its
// exit status, with fixed values. Tables of ProgramCase rows feed one parameterized test, so that
// a row is a test of its own. Separate tests hold what a row cannot express: how far standard
// input was read, a run with no argument vector, and output that cannot be written. Runs go
// through RunProgram, which fixes the program's path and passes RunOptions on.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& input,
                   const RunOptions& options = {}) {
  return RunProcess(LOCATE_POINT_PATH, args, input, options);
}

struct ProgramCase {
  // Becomes the last part of the test's name through RowName, so it must be letters and digits
  // only and unique within its table.
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside ProgramCase;
// without it a failure would print the row in a generic form instead of by name.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

std::string RowName(const testing::TestParamInfo<ProgramCase>& row) { return row.param.name; }

// Holds no state. The plain TESTs below share this name but not the class: they derive from
// testing::Test and take no row.
class LocatePointProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(LocatePointProgram, ExactStreamsAndStatus) {
  const ProgramCase& c = GetParam();
  const Outcome outcome = RunProgram(c.args, c.input);
  EXPECT_EQ(c.out, outcome.out);
  EXPECT_EQ(c.err, outcome.err);
  EXPECT_EQ(c.status, outcome.status);
}

// 0 0 10 5 10 0 is the top-right corner: implementation 5 calls it "RIGHT".
const std::string kTopRight = "0 0 10 5 10 0";
// 0 0 10 5 10 5 is the bottom-right corner: implementation 7 calls it "RIGHT".
const std::string kBottomRight = "0 0 10 5 10 5";
// Expected only with --is-trace, and only for a number that fits an int but names no
// implementation, such as 14 or -1.
const std::string kTrace = "exception: 'Invalid impl' of type class std::runtime_error\n";

// The number counts only when "test-case" follows it exactly, alone or with exactly "--is-trace"
// third. Any other form ignores it, even "abc", and still ends with status 0. The word shows which
// path ran: for kTopRight, {"5", "test-case"} gives "RIGHT", while {"5", "TEST-CASE"} falls back
// to "TOP-RIGHT". Leading white space and a plus sign are skipped, and reading stops at the first
// character that is no digit, so "7abc" is 7 and "0x3" is 0.
const ProgramCase kArgumentForms[] = {
    {"NoArguments", {}, kTopRight, "TOP-RIGHT", "", 0},
    {"NumberAlone", {"5"}, kTopRight, "TOP-RIGHT", "", 0},
    {"NumberAndKeyword", {"5", "test-case"}, kTopRight, "RIGHT", "", 0},
    {"NumberKeywordTrace", {"5", "test-case", "--is-trace"}, kTopRight, "RIGHT", "", 0},
    {"KeywordInUpperCase", {"5", "TEST-CASE"}, kTopRight, "TOP-RIGHT", "", 0},
    {"TraceInUpperCase", {"5", "test-case", "--IS-TRACE"}, kTopRight, "TOP-RIGHT", "", 0},
    {"OtherThirdArgument", {"5", "test-case", "extra"}, kTopRight, "TOP-RIGHT", "", 0},
    {"FourArguments", {"5", "test-case", "--is-trace", "extra"}, kTopRight, "TOP-RIGHT", "", 0},
    {"KeywordFirst", {"test-case", "5"}, kTopRight, "TOP-RIGHT", "", 0},
    {"TraceSecond", {"5", "--is-trace", "test-case"}, kTopRight, "TOP-RIGHT", "", 0},
    {"BadNumberOtherForm", {"abc", "test-case", "--verbose"}, kTopRight, "TOP-RIGHT", "", 0},
    {"BadNumberNoKeyword", {"abc", "other"}, kTopRight, "TOP-RIGHT", "", 0},
    {"LeadingBlank", {" 7", "test-case"}, kBottomRight, "RIGHT", "", 0},
    {"LeadingWhiteSpace", {"\t\n\v\f\r 7", "test-case"}, kBottomRight, "RIGHT", "", 0},
    {"PlusSign", {"+7", "test-case"}, kBottomRight, "RIGHT", "", 0},
    {"TrailingLetters", {"7abc", "test-case"}, kBottomRight, "RIGHT", "", 0},
    {"HexStopsAtX", {"0x3", "test-case"}, "0 0 10 5 0 3", "LEFT", "", 0},
    {"LastNumber", {"13", "test-case"}, "", "TOP-LEFT", "", 0},
    {"ReferenceByNumber", {"0", "test-case"}, "", "ERROR", "", 0},
    {"MinusZero", {"-0", "test-case", "--is-trace"}, "", "ERROR", "", 0},
    {"NoWordWritten", {"4", "test-case"}, "0 0 10 5 5 0", "", "", 0},
    {"NoWordWrittenTraced", {"4", "test-case", "--is-trace"}, "0 0 10 5 5 0", "", "", 0},
};
// A row runs under a name such as
// ArgumentForms/LocatePointProgram.ExactStreamsAndStatus/NumberAlone, which a test filter can
// pick.
INSTANTIATE_TEST_SUITE_P(ArgumentForms, LocatePointProgram, testing::ValuesIn(kArgumentForms),
                         RowName);

// A refusal is "ERROR" with a line end and status 1; the "ERROR" of an accepted number, as in the
// ReferenceByNumber row, has no line end and status 0. The rows sit on both sides of each bound:
// 13 is accepted above, 14 and -1 are refused here; 2147483647 still fits an int, 2147483648 does
// not. Without the trace these refusals look alike; with it, only numbers that fit an int add
// kTrace.
const ProgramCase kRefusedNumbers[] = {
    {"Letters", {"abc", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"Empty", {"", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"LoneSign", {"-", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"BlanksOnly", {"   ", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"AboveInt", {"2147483648", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"BelowInt", {"-2147483649", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"LettersTraced", {"abc", "test-case", "--is-trace"}, kTopRight, "ERROR\n", "", 1},
    {"EmptyTraced", {"", "test-case", "--is-trace"}, kTopRight, "ERROR\n", "", 1},
    {"AboveIntTraced", {"2147483648", "test-case", "--is-trace"}, kTopRight, "ERROR\n", "", 1},
    {"Fourteen", {"14", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"MinusOne", {"-1", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"IntMax", {"2147483647", "test-case"}, kTopRight, "ERROR\n", "", 1},
    {"FourteenTraced", {"14", "test-case", "--is-trace"}, kTopRight, "ERROR\n", kTrace, 1},
    {"MinusOneTraced", {"-1", "test-case", "--is-trace"}, kTopRight, "ERROR\n", kTrace, 1},
    {"IntMinTraced", {"-2147483648", "test-case", "--is-trace"}, "", "ERROR\n", kTrace, 1},
};
INSTANTIATE_TEST_SUITE_P(RefusedNumbers, LocatePointProgram, testing::ValuesIn(kRefusedNumbers),
                         RowName);

// Covers both ways to be refused: "14" is read but out of range, "abc" cannot be read as a number.
TEST(LocatePointProgram, RefusedNumberLeavesStandardInputUnread) {
  for (const char* number : {"14", "abc"}) {
    SCOPED_TRACE(number);
    int in = -1;
    const Outcome outcome = RunProgram({number, "test-case"}, kTopRight, {.inputFd = &in});
    EXPECT_EQ(1, outcome.status);
    // The child inherited this descriptor, so both share one file offset. Any read by the child,
    // even one that only filled a buffer, would have moved it from 0.
    EXPECT_EQ(0, lseek(in, 0, SEEK_CUR));
    // Asking for the descriptor through inputFd leaves closing it to this test.
    close(in);
  }
}

TEST(LocatePointProgram, NoArgumentVectorRunsTheReference) {
  // With no name and no arguments, the vector passed to execve holds only its null terminator. The
  // result must equal that of the NoArguments row.
  const Outcome outcome = RunProgram({}, kTopRight, {.withName = false});
  EXPECT_EQ("TOP-RIGHT", outcome.out);
  EXPECT_EQ(0, outcome.status);
}

// A word that cannot be written must not look like a run that wrote none.
struct LostOutputCase {
  // Goes only into SCOPED_TRACE, so unlike a ProgramCase name it may hold spaces and punctuation.
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string err;
  Sink sink;
  int status;
};

TEST(LocatePointProgram, LostOutputIsAFailure) {
  const std::string full = "locate-point: cannot write standard output: No space left on device\n";
  const std::string closed = "locate-point: cannot write standard output: Bad file descriptor\n";
  // The line goes out as it is written, so that the flush finds the stream
  // already failed, and no errno of its own.
  const std::string hungUp = "locate-point: cannot write standard output: Input/output error\n";
  // The locator's "ERROR" for empty input, which ends with status 0 when it can be written, must
  // end with 1 here. The trace comes first on standard error, then the message about the lost
  // output. The two rows that write no word keep status 0, since nothing was lost.
  const LostOutputCase cases[] = {
      {"word to a full disk", {}, kTopRight, full, Sink::DevFull, 1},
      {"locator's ERROR to a full disk", {}, "", full, Sink::DevFull, 1},
      {"front end's ERROR to a full disk", {"14", "test-case"}, "", full, Sink::DevFull, 1},
      {"trace, then ERROR to a full disk", {"14", "test-case", "--is-trace"}, "", kTrace + full,
       Sink::DevFull, 1},
      {"word to a closed stream", {}, kTopRight, closed, Sink::Closed, 1},
      {"ERROR to a terminal that hung up", {"14", "test-case"}, "", hungUp, Sink::HungUpTerminal, 1},
      {"no word to a full disk", {"4", "test-case"}, "0 0 10 5 5 0", "", Sink::DevFull, 0},
      {"no word to a closed stream", {"4", "test-case"}, "0 0 10 5 5 0", "", Sink::Closed, 0},
  };
  for (const LostOutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProgram(c.args, c.input, {.sink = c.sink});
    // Standard error is captured for each sink used here, so it can be compared exactly; standard
    // output is not compared, as none of it reaches the capture file.
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ(c.status, outcome.status);
  }
}

}  // namespace
