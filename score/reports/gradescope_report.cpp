// An autograder's results.json: a test a faulty implementation, worth a point
// when a valid case exposes it, and a test of no points that fails on wrong
// cases.
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/report_limits.h"
#include "score/reports/wording.h"
#include "score/scoring/analysis.h"
#include "score/util/utf8.h"

namespace locate_score {

namespace {

constexpr std::size_t kNamedCases = 10;  // cases named in a test's output, the rest counted

// Each error of the case files on a line, the first kNamedCases of them, then
// how many more.
std::string CaseErrorLines(const std::vector<CaseError>& errors);
Json ImplementationTest(const Results& results, int impl);
Json WrongCasesTest(const Results& results);
// A test's outcome: an undecided one is neither passed nor failed.
enum class Outcome { Passed, Failed, Undecided };
Json Test(const std::string& name, Outcome outcome, int maxScore, const std::string& output);
// `text` cut to kAutograderOutputBytes at a character's end, "…" where cut.
std::string Within(std::string text);

}  // namespace

void WriteGradescopeReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  if (!results.errors.empty()) {
    // Nothing ran: a score of 0, and why, rather than no results at all.
    WriteJsonDocument(out, {{"score", 0},
                            {"execution_time", 0},
                            {"output", Within(CaseErrorLines(results.errors) + NothingRunWords(results.errors.size()))},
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

std::string CaseErrorLines(const std::vector<CaseError>& errors) {
  std::string lines;
  for (std::size_t k = 0; k < errors.size() && k < kNamedCases; ++k) lines += Describe(errors[k]) + '\n';
  if (errors.size() > kNamedCases) lines += MoreErrorsOnStandardError(errors.size() - kNamedCases) + '\n';
  return lines;
}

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
    output += (i == 0 ? "" : ", ") + results.cases[exposing[i]].Name();
  }
  if (exposing.size() > kNamedCases) output += " and " + std::to_string(exposing.size() - kNamedCases) + " more";
  return Test(name, verdict == ImplVerdict::Exposed ? Outcome::Passed : Outcome::Failed, 1, output);
}

Json WrongCasesTest(const Results& results) {
  const std::size_t wrong = results.score.wrongCount;
  std::string output;
  std::size_t named = 0;
  for (std::size_t i = 0; i < results.cases.size() && named < kNamedCases; ++i) {
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) continue;
    output += WrongCaseLine(results.cases[i], results.runs[i][0]) + '\n';
    ++named;
  }
  if (wrong > named) output += MoreCasesInJson(wrong - named) + '\n';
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
  test["output"] = Within(output);
  test["visibility"] = "visible";
  return test;
}

std::string Within(std::string text) {
  constexpr std::string_view kCut = "\u2026";
  if (text.size() <= kAutograderOutputBytes) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = FirstUtf8Character(std::string_view(text).substr(end)).length;
    const std::size_t next = end + (length == 0 ? 1 : length);
    if (next + kCut.size() > kAutograderOutputBytes) break;
    end = next;
  }
  text.resize(end);
  return text.append(kCut);
}

}  // namespace

}  // namespace locate_score
