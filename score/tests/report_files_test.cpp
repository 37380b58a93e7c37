// Tests of where a run's reports go: never over a case file it reads, and all
// of them replaced or none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "score/tests/score_run.h"
#include "score/workflows/report_files.h"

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

struct FailedSetCase {
  const char* name;
  std::vector<std::string> args;  // before the case file; "D/" starts a path in the test's folder
  std::string err;
};

void PrintTo(const FailedSetCase& c, std::ostream* os) { *os << c.name; }

class FailedReports : public testing::TestWithParam<FailedSetCase> {};

// A report that cannot be written whole, after the others or before them,
// leaves every report file as it was and no temporary file.
TEST_P(FailedReports, LeaveEveryFileAsItWas) {
  const FailedSetCase& c = GetParam();
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const TempDir dir;
  WriteFile(dir / "rep.html", "earlier\n");
  WriteFile(dir / "rep.txt", "earlier\n");
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(In(dir, arg));
  args.push_back(kCareless);
  const Outcome outcome = RunScore(args);
  EXPECT_EQ(c.err, outcome.err);
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ("earlier\n", ReadFile(dir / "rep.html"));
  EXPECT_EQ("earlier\n", ReadFile(dir / "rep.txt"));
  EXPECT_EQ((std::vector<std::string>{"rep.html", "rep.txt"}), NamesIn(dir.path));
}

const std::string kFull = "locate-score: cannot write /dev/full: No space left on device\n";
const FailedSetCase kFailedSetCases[] = {
    {"AFullDeviceAfterTheFiles",
     {"--format", "html", "-o", "D/rep.html", "--format", "text", "-o", "D/rep.txt", "--format", "json", "-o", "/dev/full"}, kFull},
    {"AFullDeviceBeforeTheFiles",
     {"--format", "json", "-o", "/dev/full", "--format", "html", "-o", "D/rep.html", "--format", "text", "-o", "D/rep.txt"}, kFull},
    {"EachRowsAndAFullDevice",
     {"--each", "--format", "csv", "-o", "D/rep.txt", "--format", "json", "-o", "/dev/full"}, kFull},
};
INSTANTIATE_TEST_SUITE_P(Run, FailedReports, testing::ValuesIn(kFailedSetCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Three reports in files, each in turn written by a writer that throws: every
// file stays as it was, with no temporary file beside it; with none that
// throws, every file is replaced.
TEST(WriteReportFiles, AllReplacedOrNone) {
  for (const std::optional<std::size_t> throwing : {std::optional<std::size_t>{}, {0}, {1}, {2}}) {
    SCOPED_TRACE(throwing ? "report " + std::to_string(*throwing) + " throws" : "none throws");
    const TempDir dir;
    const std::vector<std::string> names = {"a", "b", "c"};
    std::vector<ReportFile> files;
    for (const std::string& name : names) {
      WriteFile(dir / name, "earlier\n");
      ASSERT_TRUE(files.emplace_back(dir / name).Prepare());
    }
    std::ostringstream unused;
    const std::vector<std::string> failures = WriteReportFiles(files, unused, [&](std::size_t i, std::ostream& out) {
      out << "new " << i << '\n';
      if (throwing == i) throw std::runtime_error("no such report");
    });
    const std::string earlier = "earlier\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(throwing ? earlier : "new " + std::to_string(i) + "\n", ReadFile(dir / names[i])) << names[i];
    }
    EXPECT_EQ(names, NamesIn(dir.path));
    const std::vector<std::string> told = {"cannot write " + (dir / names[throwing.value_or(0)]) + ": no such report"};
    EXPECT_EQ(throwing ? told : std::vector<std::string>{}, failures);
  }
}

}  // namespace
}  // namespace locate_score
