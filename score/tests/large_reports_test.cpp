// Tests of the reports of a million cases, half of them wrong, and of a
// million malformed lines: each report stays within what its reader takes,
// and tells of what it leaves out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "score/reports/report_limits.h"
#include "score/tests/score_run.h"

namespace locate_score {

namespace {

enum class Run { Cases, Malformed };

// The reports of both runs, written once for the program into a folder of
// its own, which goes at its end.
struct LargeRuns {
  TempDir dir;
  bool withViewer = false;
  LargeRuns();
  [[nodiscard]] std::string Path(Run run, const std::string& format) const {
    return dir / ((run == Run::Cases ? "cases." : "malformed.") + format);
  }
  [[nodiscard]] std::string Report(Run run, const std::string& format) const { return ReadFile(Path(run, format)); }
};

const LargeRuns& Runs() {
  static const LargeRuns runs;
  return runs;
}

// Runs `command` in a shell, with $1 the folder and $2 locate-score.
Outcome Shell(const TempDir& dir, const std::string& command) {
  return RunProcess("/bin/sh", {"-c", command, "sh", dir.path, LOCATE_SCORE_PATH}, "",
                    {.environment = {"PATH=/usr/bin:/bin"}});
}

LargeRuns::LargeRuns() {
  // bench/cases, every second case expecting ERROR of an input the locator places.
  Shell(dir, std::string(BENCH_CASES_PATH) +
                 R"( 1000000 | awk 'NR % 2 == 0 { sub(/=> .*/, "=> ERROR") } { print }' >"$1/cases.cases" &&
                    yes x | head -n 1000000 >"$1/malformed.cases")");
  withViewer = Shell(dir, R"("$2" --format html -o /dev/null /dev/null)").status != 1;
  std::string formats;
  for (const char* format : {"github", "junit", "gradescope", "markdown"}) {
    formats += std::string(" --format ") + format + " -o \"$1/cases." + format + '"';
  }
  if (withViewer) formats += R"( --format html -o "$1/cases.html")";
  Shell(dir, R"("$2")" + formats + R"( "$1/cases.cases" 2>/dev/null;
              "$2" --format github -o "$1/malformed.github" --format junit -o "$1/malformed.junit" \
                --format gradescope -o "$1/malformed.gradescope" "$1/malformed.cases" 2>/dev/null)");
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// junitparser, as CI systems read JUnit files, takes `file` and finds in it
// no more than `most` tests; nothing when junitparser is not installed.
void ExpectJunitParserReads(const std::string& file, std::size_t most) {
  if (Shell(Runs().dir, "/usr/bin/python3 -c 'import junitparser'").status != 0) return;
  const std::string reader = std::string(TEST_PROGRAMS_DIR) + "/junit/read-junit.py";
  const Outcome read = RunProcess("/usr/bin/python3", {reader, file, "within", std::to_string(most)}, "");
  EXPECT_EQ(0, read.status) << read.out << read.err;
}

struct LargeCase {
  const char* name;
  Run run;
  const char* format;
  std::size_t mostBytes;
  std::vector<std::pair<std::string, std::size_t>> mostOf;  // a mark and how often it may be written
  std::vector<std::string> present;
};

// The JUnit tests: those of the cases listed, two a file for the rest, and
// the implementations'.
constexpr std::size_t kJunitTests = kJunitCasesListed + 2 + 13;

// The most an autograder takes of results.json.
constexpr std::size_t kAutograderFile = std::size_t{100} * 1024;

// One test, so that the runs are made once.
TEST(LargeReports, StayWithinWhatTheirReadersTake) {
  const LargeCase rows[] = {
    {"GithubOfAMillionCases", Run::Cases, "github", 10'000,
     {{"\n::error ", kAnnotationsOfAKind}, {"\n::warning ", kAnnotationsOfAKind}},
     {"::error title=more errors::and 499991 cases more; the JSON report lists them all\n"}},
    {"GithubOfAMillionMalformedLines", Run::Malformed, "github", 10'000,
     {{"::error ", kAnnotationsOfAKind}, {"::warning ", 0}},
     {"::error title=more errors::and 999991 errors more; locate-score's standard error lists them all\n"}},
    {"JunitOfAMillionCases", Run::Cases, "junit", 30'000'000, {{"<testcase ", kJunitTests}},
     {" cases that pass\" file=\"", "\"and 495000 cases more; the JSON report lists them all\""}},
    {"JunitOfAMillionMalformedLines", Run::Malformed, "junit", 30'000'000, {{"<testcase ", kJunitCasesListed + 1}},
     {"\"and 995000 errors more; locate-score&apos;s standard error lists them all\""}},
    {"GradescopeOfAMillionCases", Run::Cases, "gradescope", kAutograderFile, {},
     {"and 499990 cases more; the JSON report lists them all"}},
    {"GradescopeOfAMillionMalformedLines", Run::Malformed, "gradescope", kAutograderFile, {},
     {"and 999990 errors more; locate-score's standard error lists them all"}},
    {"MarkdownOfAMillionCases", Run::Cases, "markdown", kSummaryBudget, {}, {" more wrong cases left out"}},
    // The page: the viewer's script, the tests handed to it, and above it
    // the whole run's figures and map.
    {"HtmlOfAMillionCases", Run::Cases, "html", kViewerTestBytes + 1'000'000, {{"<li>", kPageWrongCasesListed + 1}},
     {"1000000 cases, 500000 wrong", "<li>and 499900 cases more; the JSON report lists them all</li>",
      " of the 1000000 cases, each mutant's first killer among them; the JSON report lists them all", "<svg"}},
  };
  for (const LargeCase& c : rows) {
    SCOPED_TRACE(c.name);
    const std::string format = c.format;
    if (format == "html" && !Runs().withViewer) continue;
    const std::string report = Runs().Report(c.run, format);
    EXPECT_LE(report.size(), c.mostBytes);
    for (const auto& [mark, most] : c.mostOf) EXPECT_LE(Occurrences(report, mark), most) << mark;
    for (const std::string& text : c.present) EXPECT_NE(std::string::npos, report.find(text)) << text;
    EXPECT_TRUE(format != "gradescope" || nlohmann::json::accept(report));
    if (format == "junit") ExpectJunitParserReads(Runs().Path(c.run, format), c.mostOf.front().second);
  }
}

}  // namespace

}  // namespace locate_score
