// The mutation testing report of a scoring run: one mutant a faulty
// implementation, placed at the check it switches off in the locator's source.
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

// Turns a scoring run into one JSON document in which each faulty implementation is a mutant and
// each case is a test. The mutants are built first and moved into the document, then the case
// files are added. The two halves are joined by test ids: a case's index in the run, as a string,
// is its id under its file and also what the killedBy and coveredBy lists hold. Changing the
// numbering in one place would break those links.
Json TestFiles(const Results& results);
Json Mutant(const Results& results, int impl);

}  // namespace

void WriteMutationReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  // Starts as an array rather than null, so that the document holds a list whatever is pushed.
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
  WriteJsonDocument(out, document);
}

namespace {

// Each case file, in the order first met, with its cases; a test's id is the
// case's index in the run.
Json TestFiles(const Results& results) {
  Json files = Json::object();
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& testCase = results.cases[i];
    // Indexing by a new name inserts a null member, which the next line takes as the sign of a
    // file's first case. With cases from a, b, a, file a gets the tests "0" and "2", and b gets
    // "1".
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

// Derives status and reason from the same two facts, the cases that expose `impl` and its runs not
// made. A killer outweighs a run not made, and that outweighs plain survival. `impl` must be a
// faulty implementation's number, as it indexes the runs.
Json Mutant(const Results& results, int impl) {
  const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
  std::vector<std::string> killedBy;
  std::vector<std::string> coveredBy;
  killedBy.reserve(killers.size());
  for (const std::size_t i : killers) killedBy.push_back(std::to_string(i));
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    // Every valid case counts as covering the mutant, whether it exposes it or not; a wrong case
    // is left out.
    if (!results.score.cases[i].wrong) coveredBy.push_back(std::to_string(i));
  }

  // The default reason holds for a survivor; the two tests below replace it when runs are missing
  // or a killer exists.
  std::string reason = coveredBy.empty() ? "no valid case" : "no valid case exposes it";
  const std::size_t notMade = RunsNotMade(results, impl);
  if (killers.empty() && notMade > 0) reason = UndecidedWords(notMade);
  if (!killers.empty()) {
    // Only the front killer is described in the reason; the full list goes into killedBy.
    const TestCase& first = results.cases[killers.front()];
    const RunResult& run = results.runs[killers.front()][static_cast<std::size_t>(impl)];
    reason = first.name + " at " + Place(first) + " expects " + std::string(ExpectedAnswer(first)) +
             ", implementation " +
             std::to_string(impl) + " said " + DescribeAnswer(run);
  }
  // Every check is in the built-in source; a missing one would show at line 1.
  const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
  // A string rather than a view, because it is joined to other strings with + below.
  const std::string name(CheckName(impl));
  // The status repeats the order used for the reason, so the two must be changed together. With no
  // killers and 2 runs not made, the status is "Pending" and the reason comes from UndecidedWords.
  return {
      {"id", std::to_string(impl)},
      {"mutatorName", name},
      {"description", "implementation " + std::to_string(impl) + ": the " + name +
                          " check switched off, as if it had failed"},
      {"replacement", "false"},
      {"location",
       {{"start", {{"line", place.line}, {"column", place.column}}},
        {"end", {{"line", place.line}, {"column", place.endColumn}}}}},
      {"status", !killers.empty() ? "Killed" : notMade > 0 ? "Pending" : "Survived"},
      {"statusReason", reason},
      {"killedBy", killedBy},
      {"coveredBy", coveredBy},
      {"testsCompleted", coveredBy.size()},
  };
}

}  // namespace

}  // namespace locate_score
