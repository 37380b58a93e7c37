// What a plan's reports show of the analyses and the map of regions, and
// that every report written from only what its plan makes is the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/report_formats.h"
#include "score/run/in_process_pool.h"
#include "score/scoring/each.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"
#include "score/workflows/plan.h"

namespace locate_score {

namespace {

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order rows read them
struct ShownCase {
  const char* name;
  std::vector<std::string> formats;  // a --format each
  bool verbose = false;              // -v
  bool each = false;                 // --each
  bool shard = false;                // --shard
  bool analyses = false;
  bool regions = false;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

Plan PlanOf(const std::vector<std::string>& formats, bool verbose, bool each) {
  Plan plan;
  for (const std::string& format : formats) {
    ReportRequest report;
    report.format = FindFormat(format);
    plan.reports.push_back(report);
  }
  plan.verbose = verbose;
  plan.each = each;
  return plan;
}

class ShownByPlan : public testing::TestWithParam<ShownCase> {};

// The text report shows the analyses and the map only with -v; json,
// markdown both; tap the analyses; html and map the map; a row a file its
// smallest set; a part neither.
TEST_P(ShownByPlan, MakesOnlyWhatAReportShows) {
  const ShownCase& c = GetParam();
  Plan plan = PlanOf(c.formats, c.verbose, c.each);
  for (const ReportRequest& report : plan.reports) ASSERT_NE(nullptr, report.format);
  if (c.shard) plan.shard = Shard{1, 2};
  const ResultsShown shown = ShownByReports(plan);
  EXPECT_EQ(c.analyses, shown.analyses) << "analyses";
  EXPECT_EQ(c.regions, shown.regions) << "regions";
}

const ShownCase kShownCases[] = {
    {.name = "Text", .formats = {"text"}},
    {.name = "TextVerbose", .formats = {"text"}, .verbose = true, .analyses = true, .regions = true},
    {.name = "Json", .formats = {"json"}, .analyses = true, .regions = true},
    {.name = "Markdown", .formats = {"markdown"}, .analyses = true, .regions = true},
    {.name = "Tap", .formats = {"tap"}, .analyses = true},
    {.name = "TapVerbose", .formats = {"tap"}, .verbose = true, .analyses = true},
    {.name = "Html", .formats = {"html"}, .regions = true},
    {.name = "Map", .formats = {"map"}, .regions = true},
    {.name = "MutationReportVerbose", .formats = {"mutation-report"}, .verbose = true},
    {.name = "JunitGithubAndGradescope", .formats = {"junit", "github", "gradescope"}},
    {.name = "TextAndMap", .formats = {"text", "map"}, .regions = true},
    {.name = "TapAndHtml", .formats = {"tap", "html"}, .analyses = true, .regions = true},
    {.name = "EachText", .formats = {"text"}, .each = true, .analyses = true, .regions = true},
    {.name = "EachTextVerbose", .formats = {"text"}, .verbose = true, .each = true, .analyses = true, .regions = true},
    {.name = "EachCsv", .formats = {"csv"}, .each = true, .analyses = true, .regions = true},
    {.name = "EachJson", .formats = {"json"}, .each = true, .analyses = true, .regions = true},
    {.name = "PartOfJson", .formats = {"json"}, .shard = true},
    {.name = "PartOfEachTextVerbose", .formats = {"text"}, .verbose = true, .each = true, .shard = true},
};
INSTANTIATE_TEST_SUITE_P(Plans, ShownByPlan, testing::ValuesIn(kShownCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A format and whether -v is given.
struct FormatCase {
  const ReportFormat* format;
  bool verbose;
};

std::vector<FormatCase> EveryFormatCase() {
  std::vector<FormatCase> rows;
  for (const ReportFormat& format : kReportFormats) {
    for (const bool verbose : {false, true}) rows.push_back({&format, verbose});
  }
  return rows;
}

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format->name << (c.verbose ? " -v" : ""); }

// The cases of the example whose map and analyses are full, and their runs.
struct Scored {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  ProbeFindings probes;
};

Scored ScoredExample() {
  const std::vector<std::string> paths = {EXAMPLES_DIR "/careless.cases"};
  std::istringstream none;
  Scored scored;
  scored.cases = ReadCaseFiles(paths, none).cases;
  scored.runs = RunInProcess(scored.cases);
  std::vector<TestCase> probes;
  for (const Probe& probe : Probes()) probes.emplace_back("", "", 0, probe.input, "");
  scored.probes = FindingsOf(RunInProcess(probes));
  return scored;
}

// The report of `format`, of one run or of a row a file, from results that
// hold what `shown` asks.
std::string ReportOf(const FormatCase& c, ResultsShown shown, bool each) {
  Scored scored = ScoredExample();
  EXPECT_FALSE(scored.cases.empty());
  const ReportStyle style{.colour = false, .analyses = c.verbose};
  std::ostringstream out;
  Results results = Collect(std::move(scored.cases), std::move(scored.runs), FaultyCount, scored.probes, shown);
  if (!each) {
    c.format->write(out, results, style);
    return out.str();
  }
  const std::vector<FileResults> files = {{.file = "careless.cases", .error = "", .results = std::move(results),
                                           .status = ExitStatus::Success}};
  c.format->writeEach(out, files, style);
  return out.str();
}

class ShownReports : public testing::TestWithParam<FormatCase> {};

// A report is written from what its plan makes as it is from everything: a
// format that shows what its row in the table of formats leaves out differs.
TEST_P(ShownReports, AreThoseOfEverythingMade) {
  const FormatCase& c = GetParam();
  if (c.format->needsViewer && !HasReportViewer()) GTEST_SKIP() << "built without the report viewer";
  for (const bool each : {false, true}) {
    const bool writes = each ? c.format->writeEach != nullptr : c.format->write != nullptr;
    if (!writes) continue;
    SCOPED_TRACE(each ? "--each" : "one run");
    const Plan plan = PlanOf({std::string(c.format->name)}, c.verbose, each);
    EXPECT_EQ(ReportOf(c, {}, each), ReportOf(c, ShownByReports(plan), each));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ShownReports, testing::ValuesIn(EveryFormatCase()), [](const auto& row) {
  std::string name(row.param.format->name);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name + (row.param.verbose ? "_verbose" : "");
});

}  // namespace

}  // namespace locate_score
