// This program's own JSON document of a scoring run, "schemaVersion": 1.
#include "score/reports/json_report.h"

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

void WriteImplementations(JsonStream& json, const Results& results);
Json Case(const Results& results, std::size_t index);
Json Run(const RunResult& run, std::size_t impl, bool exposes);
void WriteMatrix(JsonStream& json, const Results& results);
Json Summary(const Results& results);
void WriteAnalyses(JsonStream& json, const Analysis& analysis);
template <typename List, typename Item>
void WriteArray(JsonStream& json, const List& list, const Item& item);

}  // namespace

// Written a case at a time: memory stays that of one case, whatever the count.
void WriteJsonReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  JsonStream json(out);
  json.Begin('{');
  json.Key("schemaVersion");
  json.Value(kJsonSchemaVersion);
  json.Key("program");
  json.Value({{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}});
  json.Key("summary");
  json.Value(Summary(results));
  json.Key("implementations");
  WriteImplementations(json, results);
  json.Key("cases");
  json.Begin('[');
  for (std::size_t i = 0; i < results.cases.size(); ++i) json.Value(Case(results, i));
  json.End();
  json.Key("matrix");
  WriteMatrix(json, results);
  json.Key("analyses");
  WriteAnalyses(json, results.analysis);
  json.End();
}

// Read back from what WriteJsonReport writes, for documents that hold reports.
Json JsonReport(const Results& results) {
  std::ostringstream text;
  WriteJsonReport(text, results, {});
  return Json::parse(text.str());
}

namespace {

void WriteImplementations(JsonStream& json, const Results& results) {
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) {
    json.Begin('{');
    json.Key("number");
    json.Value(impl);
    json.Key("check");
    json.Value(CheckName(impl));
    json.Key("exposed");
    json.Value(results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed);
    json.Key("exposedBy");
    WriteArray(json, CasesExposing(results.score, impl), [](std::size_t index) { return Json(index); });
    json.End();
  }
  json.End();
}

Json Case(const Results& results, std::size_t index) {
  const TestCase& testCase = results.cases[index];
  const CaseScore& row = results.score.cases[index];
  const CaseRuns& runs = results.runs[index];
  std::vector<int> exposes;
  Json runList = Json::array();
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
      {"wrong", row.verdict == CaseVerdict::Wrong},
      {"scored", row.verdict != CaseVerdict::Unscored},
      {"exposes", exposes},
      {"runs", std::move(runList)},
  };
}

Json Run(const RunResult& run, std::size_t impl, bool exposes) {
  return {
      {"implementation", impl},
      {"output", run.output},
      {"outputBytes", run.OutputLength()},
      {"end", WordingOf(run.end).jsonName},
      {"code", run.code},
      {"answer", DescribeAnswer(run)},
      {"exposes", exposes},
  };
}

// One row a case, one column an implementation 1 to 13.
void WriteMatrix(JsonStream& json, const Results& results) {
  json.Begin('{');
  json.Key("implementations");
  Json faulty = Json::array();
  for (int impl = 1; impl < ImplCount; ++impl) faulty.push_back(impl);
  json.Value(faulty);
  json.Key("rows");
  WriteArray(json, results.score.cases, [](const CaseScore& row) {
    Json marks = Json::array();
    for (std::size_t impl = 1; impl < ImplCount; ++impl) marks.push_back(row.exposes[impl]);
    return marks;
  });
  json.End();
}

Json Summary(const Results& results) {
  const Score& score = results.score;
  std::vector<int> exposed;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed) exposed.push_back(impl);
  }
  return {
      {"line", SummaryLine(score)},
      {"cases", score.cases.size()},
      {"valid", ValidCount(score)},
      {"wrong", score.wrongCount},
      {"complete", score.notMadeCount == 0},
      {"notMade", score.notMadeCount},
      {"faulty", FaultyCount},
      {"exposed", score.exposedCount},
      {"exposedImplementations", exposed},
      {"survivingImplementations", Surviving(score)},
  };
}

void WriteAnalyses(JsonStream& json, const Analysis& analysis) {
  const auto index = [](std::size_t i) { return Json(i); };
  json.Begin('{');
  json.Key("exposingNothing");
  WriteArray(json, analysis.exposingNothing, index);
  json.Key("redundant");
  WriteArray(json, analysis.redundant, [](const RedundantCase& r) {
    return Json{{"case", r.index}, {"within", r.within}};
  });
  json.Key("onlyExposers");
  WriteArray(json, analysis.onlyExposers, [](const OnlyExposer& e) {
    return Json{{"case", e.index}, {"implementations", e.implementations}};
  });
  json.Key("smallestSet");
  WriteArray(json, analysis.smallestSet, index);
  json.Key("sameCases");
  json.Value(analysis.sameCases);
  json.End();
}

// An array of `item(element)` for each element of `list`, one at a time.
template <typename List, typename Item>
void WriteArray(JsonStream& json, const List& list, const Item& item) {
  json.Begin('[');
  for (const auto& element : list) json.Value(item(element));
  json.End();
}

}  // namespace

}  // namespace locate_score
