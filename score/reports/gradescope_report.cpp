// An autograder's results.json: a test a faulty implementation, worth a point
// when a valid case exposes it, and a test of no points that fails on wrong
// cases.
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>

#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/scoring/analysis.h"

namespace locate_score {

namespace {

constexpr std::size_t kNamedCases = 10;  // cases named in a test's output, the rest counted

Json ImplementationTest(const Results& results, int impl);
Json WrongCasesTest(const Results& results);
// A test's outcome: an undecided one is neither passed nor failed.
enum class Outcome { Passed, Failed, Undecided };
Json Test(const std::string& name, Outcome outcome, int maxScore, const std::string& output);

}  // namespace

void WriteGradescopeReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  if (!results.errors.empty()) {
    // Nothing ran: a score of 0, and why, rather than no results at all.
    std::string output;
    for (const CaseError& error : results.errors) output += Describe(error) + '\n';
    WriteJsonDocument(out, {{"score", 0},
                            {"execution_time", 0},
                            {"output", output + NothingRunWords(results.errors.size())},
                            {"tests", Json::array()}});
    return;
  }
  Json tests = Json::array();
  for (int impl = 1; impl < ImplCount; ++impl) tests.push_back(ImplementationTest(results, impl));
  tests.push_back(WrongCasesTest(results));
  const double seconds = std::round(results.elapsed.count() * 1000) / 1000;
  WriteJsonDocument(out, {{"execution_time", seconds},
                          {"output", SummaryLine(results.score)},
                          {"tests", std::move(tests)}});
}

namespace {

Json ImplementationTest(const Results& results, int impl) {
  const std::string name = ImplementationWords(impl) + ": " + std::string(CheckName(impl));
  const ImplVerdict verdict = results.verdicts[ImplIndex(impl)];
  if (verdict == ImplVerdict::Undecided) {
    return Test(name, Outcome::Undecided, 1,
                UndecidedWords(results.runsNotMade[ImplIndex(impl)]) + "; " + std::string(kIncomplete));
  }
  const std::vector<std::size_t> exposing = CasesExposing(results.score, impl);
  std::string output = exposing.empty() ? "not exposed by any valid case" : "exposed by ";
  for (std::size_t i = 0; i < exposing.size() && i < kNamedCases; ++i) {
    output += (i == 0 ? "" : ", ") + results.cases[exposing[i]].name;
  }
  if (exposing.size() > kNamedCases) output += " and " + std::to_string(exposing.size() - kNamedCases) + " more";
  return Test(name, verdict == ImplVerdict::Exposed ? Outcome::Passed : Outcome::Failed, 1, output);
}

Json WrongCasesTest(const Results& results) {
  std::string output;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) continue;
    output += WrongCaseLine(results.cases[i], results.runs[i][0]) + '\n';
  }
  const std::size_t wrong = results.score.wrongCount;
  return Test("wrong cases", wrong == 0 ? Outcome::Passed : Outcome::Failed, 0,
              wrong == 0 ? "no case is wrong"
                         : std::to_string(wrong) + (wrong == 1 ? " case" : " cases") + " wrong (" +
                               std::string(kWrongCase) + "):\n" + output);
}

// The autograder knows a status "passed" or "failed" only: an undecided test
// has none, and its output says why.
Json Test(const std::string& name, Outcome outcome, int maxScore, const std::string& output) {
  Json test = {{"name", name}, {"score", outcome == Outcome::Passed ? maxScore : 0}, {"max_score", maxScore}};
  if (outcome != Outcome::Undecided) test["status"] = outcome == Outcome::Passed ? "passed" : "failed";
  test["output"] = output;
  test["visibility"] = "visible";
  return test;
}

}  // namespace

}  // namespace locate_score
