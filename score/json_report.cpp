// The two JSON documents: this program's own, and the mutation testing report.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/reports.h"

namespace {

using Json = nlohmann::ordered_json;

// Indented; bytes that are not UTF-8 become U+FFFD rather than an exception.
void Write(std::ostream& out, const Json& document);
Json Implementations(const Results& results);
Json Case(const Results& results, std::size_t index);
Json Run(const RunResult& run, std::size_t impl, bool exposes);
Json Matrix(const Results& results);
Json Summary(const Results& results);
Json Analyses(const Analysis& analysis);
Json TestFiles(const Results& results);
Json Mutant(const Results& results, int impl);

}  // namespace

void WriteJsonReport(std::ostream& out, const Results& results) {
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
  Write(out, document);
}

void WriteMutationReport(std::ostream& out, const Results& results) {
  Json mutants = Json::array();
  for (int impl = 1; impl < ImplCount; ++impl) mutants.push_back(Mutant(results, impl));
  Json document = {
      {"schemaVersion", "2"},
      {"thresholds", {{"high", 100}, {"low", 80}}},
      {"framework", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"files",
       {{"locator/locator.cpp",
         {{"language", "cpp"}, {"source", LocatorSource()}, {"mutants", std::move(mutants)}}}}},
      {"testFiles", TestFiles(results)},
  };
  Write(out, document);
}

namespace {

void Write(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json Implementations(const Results& results) {
  Json impls = Json::array();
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
      {"exposes", exposes},
      {"runs", std::move(runList)},
  };
}

Json Run(const RunResult& run, std::size_t impl, bool exposes) {
  return {
      {"implementation", impl},
      {"output", run.output},
      {"end", EndName(run.end)},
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
    for (std::size_t impl = 1; impl < ImplCount; ++impl) marks.push_back(row.exposes[impl]);
    rows.push_back(std::move(marks));
  }
  return {{"implementations", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})},
          {"rows", std::move(rows)}};
}

Json Summary(const Results& results) {
  const Score& score = results.score;
  std::vector<int> exposed;
  std::vector<int> surviving;
  for (int impl = 1; impl < ImplCount; ++impl) {
    (score.exposed[static_cast<std::size_t>(impl)] ? exposed : surviving).push_back(impl);
  }
  return {
      {"line", SummaryLine(score)},
      {"cases", score.cases.size()},
      {"valid", score.cases.size() - score.wrongCount},
      {"wrong", score.wrongCount},
      {"faulty", FaultyCount},
      {"exposed", score.exposedCount},
      {"exposedImplementations", exposed},
      {"survivingImplementations", surviving},
  };
}

Json Analyses(const Analysis& analysis) {
  Json redundant = Json::array();
  for (const RedundantCase& r : analysis.redundant) {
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

// Each case file, in the order first met, with its cases; a test's id is the
// case's index in the run.
Json TestFiles(const Results& results) {
  Json files = Json::object();
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& testCase = results.cases[i];
    Json& file = files[testCase.file];
    if (file.is_null()) file = {{"tests", Json::array()}};
    file["tests"].push_back({
        {"id", std::to_string(i)},
        {"name", testCase.name},
        {"location", {{"start", {{"line", testCase.line}, {"column", 1}}}}},
    });
  }
  return files;
}

Json Mutant(const Results& results, int impl) {
  const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
  std::vector<std::string> killedBy;
  std::vector<std::string> coveredBy;
  killedBy.reserve(killers.size());
  for (const std::size_t i : killers) killedBy.push_back(std::to_string(i));
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (!results.score.cases[i].wrong) coveredBy.push_back(std::to_string(i));
  }

  std::string reason = coveredBy.empty() ? "no valid case" : "no valid case exposes it";
  if (!killers.empty()) {
    const TestCase& first = results.cases[killers.front()];
    const RunResult& run = results.runs[killers.front()][static_cast<std::size_t>(impl)];
    reason = first.name + " at " + first.file + ":" + std::to_string(first.line) + " expects " +
             (first.expected.empty() ? "nothing" : first.expected) + ", implementation " +
             std::to_string(impl) + " said " + DescribeAnswer(run);
  }
  // Every check is in the built-in source; a missing one would show at line 1.
  const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
  const std::string name(CheckName(impl));
  return {
      {"id", std::to_string(impl)},
      {"mutatorName", name},
      {"description", "implementation " + std::to_string(impl) + ": the " + name +
                          " check switched off, as if it had failed"},
      {"replacement", "false"},
      {"location",
       {{"start", {{"line", place.line}, {"column", place.column}}},
        {"end", {{"line", place.line}, {"column", place.endColumn}}}}},
      {"status", killers.empty() ? "Survived" : "Killed"},
      {"statusReason", reason},
      {"killedBy", killedBy},
      {"coveredBy", coveredBy},
      {"testsCompleted", coveredBy.size()},
  };
}

}  // namespace
