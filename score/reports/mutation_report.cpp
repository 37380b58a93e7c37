// The mutation testing report of a scoring run: one mutant a faulty
// implementation, placed at the check it switches off in the locator's source.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

void WriteTestFiles(JsonStream& json, const Results& results);
void WriteMutant(JsonStream& json, const Results& results, int impl);
void WriteIndices(JsonStream& json, const std::vector<std::size_t>& indices);

}  // namespace

// Written a mutant and a case at a time: memory stays that of one, whatever
// the count of cases.
void WriteMutationReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  JsonStream json(out);
  json.Begin('{');
  json.Key("schemaVersion");
  json.Value("2");
  json.Key("thresholds");
  json.Value({{"high", 100}, {"low", 80}});
  json.Key("framework");
  json.Value({{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}});
  json.Key("files");
  json.Begin('{');
  json.Key("locator/locator.cpp");
  json.Begin('{');
  json.Key("language");
  json.Value("cpp");
  json.Key("source");
  json.Value(LocatorSource());
  json.Key("mutants");
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) WriteMutant(json, results, impl);
  json.End();
  json.End();
  json.End();
  json.Key("testFiles");
  WriteTestFiles(json, results);
  json.End();
}

namespace {

// Each case file, in the order first met, with its cases; a test's id is the
// case's index in the run.
void WriteTestFiles(JsonStream& json, const Results& results) {
  std::vector<std::string_view> files;
  for (const TestCase& testCase : results.cases) {
    if (std::find(files.begin(), files.end(), testCase.file) == files.end()) files.emplace_back(testCase.file);
  }
  json.Begin('{');
  for (const std::string_view file : files) {
    json.Key(std::string(file));
    json.Begin('{');
    json.Key("tests");
    json.Begin('[');
    for (std::size_t i = 0; i < results.cases.size(); ++i) {
      const TestCase& testCase = results.cases[i];
      if (testCase.file != file) continue;
      json.Value({
          {"id", std::to_string(i)},
          {"name", testCase.name},
          {"location", {{"start", {{"line", testCase.line}, {"column", 1}}}}},
      });
    }
    json.End();
    json.End();
  }
  json.End();
}

void WriteMutant(JsonStream& json, const Results& results, int impl) {
  const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
  std::vector<std::size_t> covering;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (!results.score.cases[i].wrong) covering.push_back(i);
  }

  std::string reason = covering.empty() ? "no valid case" : "no valid case exposes it";
  const std::size_t notMade = RunsNotMade(results, impl);
  if (killers.empty() && notMade > 0) reason = UndecidedWords(notMade);
  if (!killers.empty()) {
    const TestCase& first = results.cases[killers.front()];
    const RunResult run = results.runs[killers.front()][ImplIndex(impl)];
    reason = first.name + " at " + Place(first) + " expects " + std::string(ExpectedAnswer(first)) +
             ", implementation " +
             std::to_string(impl) + " said " + DescribeAnswer(run);
  }
  // Every check is in the built-in source; a missing one would show at line 1.
  const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
  const std::string name(CheckName(impl));
  json.Begin('{');
  const auto member = [&](const std::string& key, const Json& value) {
    json.Key(key);
    json.Value(value);
  };
  member("id", std::to_string(impl));
  member("mutatorName", name);
  member("description", "implementation " + std::to_string(impl) + ": the " + name +
                            " check switched off, as if it had failed");
  member("replacement", "false");
  member("location", {{"start", {{"line", place.line}, {"column", place.column}}},
                      {"end", {{"line", place.line}, {"column", place.endColumn}}}});
  member("status", !killers.empty() ? "Killed" : notMade > 0 ? "Pending" : "Survived");
  member("statusReason", reason);
  json.Key("killedBy");
  WriteIndices(json, killers);
  json.Key("coveredBy");
  WriteIndices(json, covering);
  member("testsCompleted", covering.size());
  json.End();
}

// Case indices as the strings a test's id is.
void WriteIndices(JsonStream& json, const std::vector<std::size_t>& indices) {
  json.Begin('[');
  for (const std::size_t i : indices) json.Value(std::to_string(i));
  json.End();
}

}  // namespace

}  // namespace locate_score
