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
void WriteCase(JsonStream& json, const Results& results, std::size_t index);
void WriteRun(JsonStream& json, const RunResult& run, std::size_t impl, bool exposes);
void WriteMatrix(JsonStream& json, const Results& results);
void WriteSummary(JsonStream& json, const Results& results);
void WriteProgramRuns(JsonStream& json, const RunsReview& program);
void WriteAnalyses(JsonStream& json, const Analysis& analysis);
void WriteRegions(JsonStream& json, const RegionMap& regions);
template <typename List, typename Item>
void WriteArray(JsonStream& json, const List& list, const Item& item);
void WriteNumbers(JsonStream& json, const auto& numbers);

}  // namespace

// Written a member at a time: memory stays that of the buffer, whatever the
// count of cases.
void WriteJsonReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  JsonStream json(out);
  WriteJsonReportValue(json, results);
}

void WriteJsonReportValue(JsonStream& json, const Results& results) {
  json.Begin('{');
  WriteJsonHeading(json);
  json.Key("summary");
  WriteSummary(json, results);
  json.Key("implementations");
  WriteImplementations(json, results);
  json.Key("cases");
  json.Begin('[');
  json.Items(results.cases.size(), [&](JsonStream& out, std::size_t i) { WriteCase(out, results, i); });
  json.End();
  json.Key("matrix");
  WriteMatrix(json, results);
  json.Key("analyses");
  WriteAnalyses(json, results.analysis);
  json.Key("regions");
  WriteRegions(json, results.regions);
  json.End();
}

void WriteJsonHeading(JsonStream& json) {
  json.Member("schemaVersion", kJsonSchemaVersion);
  json.Key("program");
  json.Begin('{');
  json.Member("name", "locate-score");
  json.Member("version", LOCATE_SCORE_VERSION);
  json.End();
}

namespace {

void WriteImplementations(JsonStream& json, const Results& results) {
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) {
    json.Begin('{');
    json.Member("number", impl);
    json.Member("check", CheckName(impl));
    json.Member("exposed", results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed);
    json.Key("exposedBy");
    WriteNumbers(json, CasesExposing(results.score, impl));
    json.End();
  }
  json.End();
}

void WriteCase(JsonStream& json, const Results& results, std::size_t index) {
  const TestCase& testCase = results.cases[index];
  const CaseScore& row = results.score.cases[index];
  const CaseRuns& runs = results.runs[index];
  const RunResult reference = runs[0];
  json.Begin('{');
  json.Member("index", index);
  json.Member("name", testCase.name);
  json.Member("file", testCase.file);
  json.Member("line", testCase.line);
  json.Member("input", testCase.input);
  json.Member("expected", testCase.expected);
  json.Member("reference", reference.output);
  json.Member("referenceAnswer", DescribeAnswer(reference));
  json.Member("wrong", row.verdict == CaseVerdict::Wrong);
  json.Member("scored", row.verdict != CaseVerdict::Unscored);
  json.Key("exposes");
  json.Begin('[');
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    if (row.exposes[impl]) json.Number(impl);
  }
  json.End();
  json.Key("runs");
  json.Begin('[');
  for (std::size_t impl = 0; impl < ImplCount; ++impl) WriteRun(json, runs[impl], impl, row.exposes[impl]);
  json.End();
  json.End();
}

void WriteRun(JsonStream& json, const RunResult& run, std::size_t impl, bool exposes) {
  json.Begin('{');
  json.Member("implementation", impl);
  json.Member("output", run.output);
  json.Member("outputBytes", run.OutputLength());
  json.Member("end", WordingOf(run.end).jsonName);
  json.Member("code", run.code);
  json.Member("answer", DescribeAnswer(run));
  json.Member("exposes", exposes);
  json.End();
}

// One row a case, one column an implementation 1 to 13.
void WriteMatrix(JsonStream& json, const Results& results) {
  json.Begin('{');
  json.Key("implementations");
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) json.Number(impl);
  json.End();
  json.Key("rows");
  json.Begin('[');
  json.Items(results.score.cases.size(), [&](JsonStream& out, std::size_t i) {
    out.Begin('[');
    for (std::size_t impl = 1; impl < ImplCount; ++impl) out.Bool(results.score.cases[i].exposes[impl]);
    out.End();
  });
  json.End();
  json.End();
}

void WriteSummary(JsonStream& json, const Results& results) {
  const Score& score = results.score;
  json.Begin('{');
  json.Member("line", SummaryLine(score));
  json.Member("cases", score.cases.size());
  json.Member("valid", ValidCount(score));
  json.Member("wrong", score.wrongCount);
  json.Member("complete", IsComplete(score));
  json.Member("notMade", score.notMadeCount);
  json.Member("faulty", FaultyCount);
  json.Member("exposed", score.exposedCount);
  json.Key("exposedImplementations");
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed) json.Number(impl);
  }
  json.End();
  json.Key("survivingImplementations");
  WriteNumbers(json, Surviving(score));
  if (results.program) WriteProgramRuns(json, *results.program);
  json.End();
}

// What ProgramRunsLines says, where it says anything.
void WriteProgramRuns(JsonStream& json, const RunsReview& program) {
  if (program.sharingCases > 0) {
    json.Member("runsMade", program.runsMade);
    json.Member("casesSharingRuns", program.sharingCases);
  }
  if (!program.disagreement) return;
  json.Key("notDeterministic");
  json.Begin('{');
  json.Member("case", program.disagreement->testCase);
  json.Member("implementation", program.disagreement->impl);
  json.Member("earlier", DescribeAnswer(program.disagreement->earlier));
  json.Member("later", DescribeAnswer(program.disagreement->later));
  json.End();
}

void WriteAnalyses(JsonStream& json, const Analysis& analysis) {
  json.Begin('{');
  json.Key("exposingNothing");
  WriteNumbers(json, analysis.exposingNothing);
  json.Key("redundant");
  WriteArray(json, analysis.redundant, [](JsonStream& out, const RedundantCase& r) {
    out.Begin('{');
    out.Member("case", r.index);
    out.Member("within", r.within);
    out.End();
  });
  json.Key("onlyExposers");
  WriteArray(json, analysis.onlyExposers, [](JsonStream& out, const OnlyExposer& e) {
    out.Begin('{');
    out.Member("case", e.index);
    out.Key("implementations");
    WriteNumbers(out, e.implementations);
    out.End();
  });
  json.Key("smallestSet");
  WriteNumbers(json, analysis.smallestSet);
  json.Key("sameCases");
  WriteArray(json, analysis.sameCases, [](JsonStream& out, const auto& group) { WriteNumbers(out, group); });
  json.End();
}

void WriteRegions(JsonStream& json, const RegionMap& regions) {
  WriteArray(json, regions, [](JsonStream& out, const RegionRow& row) {
    out.Begin('{');
    out.Member("name", RegionName(row.region));
    out.Member("cases", row.cases);
    out.Member("wrong", row.wrong);
    out.Key("exposes");
    WriteNumbers(out, ImplementationsOf(row.exposes));
    out.Key("wouldExpose");
    WriteNumbers(out, ImplementationsOf(row.wouldExpose));
    out.End();
  });
}

// An array of what `item(json, element)` writes for each element of `list`.
template <typename List, typename Item>
void WriteArray(JsonStream& json, const List& list, const Item& item) {
  json.Begin('[');
  for (const auto& element : list) item(json, element);
  json.End();
}

// An array of whole numbers.
void WriteNumbers(JsonStream& json, const auto& numbers) {
  json.Begin('[');
  for (const auto number : numbers) json.Number(number);
  json.End();
}

}  // namespace

}  // namespace locate_score
