// This program's own JSON document of a scoring run, "schemaVersion": 1.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "score/json_text.h"
#include "score/locator_checks.h"
#include "score/report_formats.h"
#include "score/wording.h"

namespace locate_score {

namespace {

// Builds the whole JSON document in memory from a finished scoring, one helper a section, and
// writes it in one go. The helpers only read the results. A case's entry joins `results.cases`,
// `results.score.cases` and `results.runs` at the same index, so the three must stay in step.
// Implementation 0 is the reference; the sections on exposed implementations count from 1.
Json Implementations(const Results& results);
Json Case(const Results& results, std::size_t index);
Json Run(const RunResult& run, std::size_t impl, bool exposes);
Json Matrix(const Results& results);
Json Summary(const Results& results);
Json Analyses(const Analysis& analysis);

}  // namespace

// The style is ignored, but the parameter stays because WriteReports calls each format's write
// function with the same three arguments.
void WriteJsonReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  // Begun as an array, so that a run without cases writes [] and not null.
  Json cases = Json::array();
  for (std::size_t i = 0; i < results.cases.size(); ++i) cases.push_back(Case(results, i));
  Json document = {
      {"schemaVersion", 1},
      {"program", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"summary", Summary(results)},
      {"implementations", Implementations(results)},
      {"cases", std::move(cases)},
      {"matrix", Matrix(results)},
      {"analyses", Analyses(results.analysis)},
  };
  WriteJsonDocument(out, document);
}

namespace {

Json Implementations(const Results& results) {
  Json impls = Json::array();
  // From 1, as there is nothing to expose in the reference, number 0.
  for (int impl = 1; impl < ImplCount; ++impl) {
    impls.push_back({
        {"number", impl},
        {"check", CheckName(impl)},
        {"exposed", results.score.exposed[static_cast<std::size_t>(impl)]},
        {"exposedBy", CasesExposing(results.score, impl)},
    });
  }
  return impls;
}

Json Case(const Results& results, std::size_t index) {
  const TestCase& testCase = results.cases[index];
  const CaseScore& row = results.score.cases[index];
  const CaseRuns& runs = results.runs[index];
  std::vector<int> exposes;
  Json runList = Json::array();
  // From 0 here, so that a run's place in "runs" is its implementation's number. `exposes` takes
  // just the numbers that are marked: marks at 2 and 5 give [2, 5].
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    if (row.exposes[impl]) exposes.push_back(static_cast<int>(impl));
    runList.push_back(Run(runs[impl], impl, row.exposes[impl]));
  }
  return {
      {"index", index},
      {"name", testCase.name},
      {"file", testCase.file},
      {"line", testCase.line},
      {"input", testCase.input},
      {"expected", testCase.expected},
      {"reference", runs[0].output},
      {"referenceAnswer", DescribeAnswer(runs[0])},
      {"wrong", row.wrong},
      {"scored", !row.unscored},
      {"exposes", exposes},
      {"runs", std::move(runList)},
  };
}

Json Run(const RunResult& run, std::size_t impl, bool exposes) {
  return {
      {"implementation", impl},
      {"output", run.output},
      {"end", WordingOf(run.end).jsonName},
      {"code", run.code},
      {"answer", DescribeAnswer(run)},
      {"exposes", exposes},
  };
}

// One row a case, one column an implementation 1 to 13.
Json Matrix(const Results& results) {
  Json rows = Json::array();
  for (const CaseScore& row : results.score.cases) {
    Json marks = Json::array();
    // Implementation 0 has no column, so column j of a row, counted from 0, stands for
    // implementation j + 1.
    for (std::size_t impl = 1; impl < ImplCount; ++impl) marks.push_back(row.exposes[impl]);
    rows.push_back(std::move(marks));
  }
  // These numbers head the columns and are written out by hand, so the list must change with
  // ImplCount to stay as long as the rows.
  return {{"implementations", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})},
          {"rows", std::move(rows)}};
}

Json Summary(const Results& results) {
  const Score& score = results.score;
  std::vector<int> exposed;
  std::vector<int> surviving;
  // Each number goes to exactly one of the two lists, and both come out in ascending order.
  for (int impl = 1; impl < ImplCount; ++impl) {
    (score.exposed[static_cast<std::size_t>(impl)] ? exposed : surviving).push_back(impl);
  }
  // With 10 cases of which 2 are wrong, "valid" is 8. "complete" is true only when no run is
  // counted in `notMadeCount`.
  return {
      {"line", SummaryLine(score)},
      {"cases", score.cases.size()},
      {"valid", score.cases.size() - score.wrongCount},
      {"wrong", score.wrongCount},
      {"complete", score.notMadeCount == 0},
      {"notMade", score.notMadeCount},
      {"faulty", FaultyCount},
      {"exposed", score.exposedCount},
      {"exposedImplementations", exposed},
      {"survivingImplementations", surviving},
  };
}

Json Analyses(const Analysis& analysis) {
  Json redundant = Json::array();
  for (const RedundantCase& r : analysis.redundant) {
    // A braced list of pairs that each begin with a string becomes a JSON object, so each entry
    // here is an object with two members.
    redundant.push_back({{"case", r.index}, {"within", r.within}});
  }
  Json onlyExposers = Json::array();
  for (const OnlyExposer& e : analysis.onlyExposers) {
    onlyExposers.push_back({{"case", e.index}, {"implementations", e.implementations}});
  }
  return {
      {"exposingNothing", analysis.exposingNothing},
      {"redundant", std::move(redundant)},
      {"onlyExposers", std::move(onlyExposers)},
      {"smallestSet", analysis.smallestSet},
      {"sameCases", analysis.sameCases},
  };
}

}  // namespace

}  // namespace locate_score
