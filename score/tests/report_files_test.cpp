// Tests of where a run's reports go: never over a case file it reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "score/tests/score_run.h"

namespace locate_score {
namespace {

const std::string kTry = "Try 'locate-score --help' for more information.\n";

// `text` with each "D/" made the path of a file in `dir`.
std::string In(const TempDir& dir, std::string text) {
  for (std::size_t at = 0; (at = text.find("D/", at)) != std::string::npos; at += dir.path.size() + 1) {
    text.replace(at, 2, dir.path + "/");
  }
  return text;
}

struct EachOverCase {
  const char* name;
  std::vector<std::string> args;  // after --each; "D/" starts a path in the class folder D
  std::string err;                // the clash, "D/" as in args
};

void PrintTo(const EachOverCase& c, std::ostream* os) { *os << c.name; }

class EachReport : public testing::TestWithParam<EachOverCase> {};

// An --each report over a case file found in a folder given is refused as
// one over a case file given is, and nothing is run or written.
TEST_P(EachReport, NeverOverACaseFileFound) {
  const EachOverCase& c = GetParam();
  const TempDir dir;
  const std::string cases = ReadFile(kCareless);
  WriteFile(dir / "alice.cases", cases);
  ASSERT_EQ(0, mkdir((dir / "stud").c_str(), 0700));
  WriteFile(dir / "stud/x.cases", cases);
  std::vector<std::string> args = {"--each"};
  for (const std::string& arg : c.args) args.push_back(In(dir, arg));
  const Outcome outcome = RunScore(args);
  EXPECT_EQ("locate-score: " + In(dir, c.err) + "\n" + kTry, outcome.err);
  EXPECT_EQ("", outcome.out);
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ(cases, ReadFile(dir / "alice.cases"));
  EXPECT_EQ(cases, ReadFile(dir / "stud/x.cases"));
  EXPECT_EQ((std::vector<std::string>{"alice.cases", "stud"}), NamesIn(dir.path));
}

const EachOverCase kEachOverCases[] = {
    {"OverAFileOfTheFolder", {"--format", "csv", "-o", "D/alice.cases", "D/"},
     "the report 'D/alice.cases' would write over the case file 'D/alice.cases'"},
    {"OverAFileOfAStudentsFolder", {"--format", "csv", "-o", "D/stud/x.cases", "D/"},
     "the report 'D/stud/x.cases' would write over the case file 'D/stud/x.cases'"},
    {"OverAFileSpelledOtherwise", {"--format", "csv", "-o", "D/stud/../alice.cases", "D/"},
     "the report 'D/stud/../alice.cases' would write over the case file 'D/alice.cases'"},
    {"OverAFileGiven", {"--format", "csv", "-o", "D/alice.cases", "D/alice.cases"},
     "the report 'D/alice.cases' would write over the case file 'D/alice.cases'"},
    {"AsAPart", {"--shard", "1/2", "-o", "D/stud/x.cases", "D/"},
     "the report 'D/stud/x.cases' would write over the case file 'D/stud/x.cases'"},
};
INSTANTIATE_TEST_SUITE_P(Each, EachReport, testing::ValuesIn(kEachOverCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace locate_score
