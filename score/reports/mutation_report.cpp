// The mutation testing report of a scoring run: one mutant a faulty
// implementation, placed at the check it switches off in the locator's source.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/mutation_report.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/scoring/analysis.h"

namespace locate_score {

namespace {

void WriteTestFiles(JsonStream& json, const Results& results, const MutationLayout& layout);
void WriteMutant(JsonStream& json, const Results& results, int impl, const MutationLayout& layout);
void WriteIndices(JsonStream& json, const std::vector<std::size_t>& indices);
// Whether case `i` is written as a test.
bool Written(const MutationLayout& layout, std::size_t i) { return layout.tests == nullptr || (*layout.tests)[i]; }
// The bytes of the test of case `i`, and of its id in the mutants' lists.
std::size_t TestBytes(const Results& results, std::size_t i);
const char* MutantStatus(ImplVerdict verdict);
// {"start": {"line": L, "column": C}}, and with an end column, "end" on the
// same line.
void WritePlace(JsonStream& json, std::size_t line, int column, int endColumn = 0);

}  // namespace

// Written a mutant and a case at a time: memory stays that of one, whatever
// the count of cases.
void WriteMutationReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  WriteMutationDocument(out, results, {});
}

void WriteMutationDocument(std::ostream& out, const Results& results, const MutationLayout& layout) {
  JsonStream json(out, {.script = layout.script});
  json.Begin('{');
  json.Member("schemaVersion", "2");
  json.Key("thresholds");
  json.Begin('{');
  json.Member("high", 100);
  json.Member("low", 80);
  json.End();
  json.Key("framework");
  json.Begin('{');
  json.Member("name", "locate-score");
  json.Member("version", LOCATE_SCORE_VERSION);
  json.End();
  json.Key("files");
  json.Begin('{');
  json.Key("locator/locator.cpp");
  json.Begin('{');
  json.Member("language", "cpp");
  json.Member("source", LocatorSource());
  json.Key("mutants");
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) WriteMutant(json, results, impl, layout);
  json.End();
  json.End();
  json.End();
  json.Key("testFiles");
  WriteTestFiles(json, results, layout);
  json.End();
}

std::vector<bool> TestsWithin(const Results& results, std::size_t bytes) {
  std::vector<bool> tests(results.cases.size(), false);
  std::size_t room = bytes;
  const auto take = [&](std::size_t i) {
    const std::size_t size = TestBytes(results, i);
    if (tests[i] || size > room) return;
    room -= size;
    tests[i] = true;
  };
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
    if (!killers.empty()) take(killers.front());
  }
  for (std::size_t i = 0; i < results.cases.size() && room > 0; ++i) take(i);
  return tests;
}

namespace {

std::size_t TestBytes(const Results& results, std::size_t i) {
  const std::size_t id = std::to_string(i).size() + 3;  // "N",
  const CaseScore& row = results.score.cases[i];
  const std::size_t lists = row.verdict == CaseVerdict::Wrong ? 0 : std::size_t{FaultyCount} + static_cast<std::size_t>(std::popcount(MaskOf(row)));
  return JsonString(results.cases[i].Name()).size() + id + 20 + lists * id;
}

// Each case file, in the order first met, with its cases written as tests; a
// test's id is the case's index in the run.
void WriteTestFiles(JsonStream& json, const Results& results, const MutationLayout& layout) {
  json.Begin('{');
  for (const FileCases& file : results.caseFiles) {
    if (std::none_of(file.begin(), file.end(), [&](std::size_t i) { return Written(layout, i); })) continue;
    const std::string& name = results.cases[file.front()].File();
    json.AnyKey(layout.fileKey != nullptr ? layout.fileKey(name) : EscapeInput(name));
    json.Begin('{');
    json.Key("tests");
    json.Begin('[');
    for (const std::size_t i : file) {
      if (!Written(layout, i)) continue;
      const TestCase& testCase = results.cases[i];
      json.Begin('{');
      json.Member("id", std::to_string(i));
      json.Member("name", testCase.Name());
      if (layout.testPlaces) {
        json.Key("location");
        WritePlace(json, testCase.Line(), 1);
      }
      json.End();
    }
    json.End();
    json.End();
  }
  json.End();
}

// Its killers and the cases that cover it, of those written as tests.
void WriteMutant(JsonStream& json, const Results& results, int impl, const MutationLayout& layout) {
  const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
  std::vector<std::size_t> killersWritten;
  for (const std::size_t i : killers) {
    if (Written(layout, i)) killersWritten.push_back(i);
  }
  std::vector<std::size_t> covering;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (results.score.cases[i].verdict != CaseVerdict::Wrong && Written(layout, i)) covering.push_back(i);
  }

  const ImplVerdict verdict = results.verdicts[ImplIndex(impl)];
  std::string reason = ValidCount(results.score) == 0 ? "no valid case" : NoCaseExposes("it");
  if (verdict == ImplVerdict::Undecided) reason = UndecidedWords(results.runsNotMade[ImplIndex(impl)]);
  if (verdict == ImplVerdict::Exposed) {
    const TestCase& first = results.cases[killers.front()];
    const RunResult run = results.runs[killers.front()][ImplIndex(impl)];
    reason = CaseAt(first) + " expects " + std::string(ExpectedAnswer(first)) + ", " + ImplementationWords(impl) +
             " said " + DescribeAnswer(run);
  }
  // Every check is in the built-in source; a missing one would show at line 1.
  const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
  const std::string name(CheckName(impl));
  json.Begin('{');
  json.Member("id", std::to_string(impl));
  json.Member("mutatorName", name);
  json.Member("description", ImplementationWords(impl) + ": " + CheckSwitchedOff(impl));
  json.Member("replacement", "false");
  json.Key("location");
  WritePlace(json, static_cast<std::size_t>(place.line), place.column, place.endColumn);
  json.Member("status", MutantStatus(verdict));
  json.Member("statusReason", reason);
  json.Key("killedBy");
  WriteIndices(json, killersWritten);
  json.Key("coveredBy");
  WriteIndices(json, covering);
  json.Member("testsCompleted", covering.size());
  json.End();
}

// The schema's word for a mutant of `verdict`: a tolerated survivor still survives.
const char* MutantStatus(ImplVerdict verdict) {
  switch (verdict) {
    case ImplVerdict::Exposed: return "Killed";
    case ImplVerdict::Undecided: return "Pending";
    case ImplVerdict::Survives:
    case ImplVerdict::Tolerated: return "Survived";
  }
  return "";  // not reached: every verdict is named above
}

void WritePlace(JsonStream& json, std::size_t line, int column, int endColumn) {
  const auto point = [&](PlainKey key, int at) {
    json.Key(key);
    json.Begin('{');
    json.Member("line", line);
    json.Member("column", at);
    json.End();
  };
  json.Begin('{');
  point("start", column);
  if (endColumn > 0) point("end", endColumn);
  json.End();
}

// Case indices as the strings a test's id is.
void WriteIndices(JsonStream& json, const std::vector<std::size_t>& indices) {
  json.Begin('[');
  char digits[24];
  for (const std::size_t i : indices) {
    const auto written = std::to_chars(digits, digits + sizeof digits, i);
    json.String(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }
  json.End();
}

}  // namespace

}  // namespace locate_score
