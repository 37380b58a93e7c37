// The JUnit XML report: what CI systems show as test results.
#include <algorithm>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/reports/xml_text.h"

namespace locate_score {

namespace {

// The suite of the implementations, and the class of its test cases.
constexpr std::string_view kImplementations = "locate-point implementations";

// The indices of each case file's cases, the files in the order first met.
std::vector<std::vector<std::size_t>> CasesByFile(const Results& results);
// The case's name, with its line added where its file has another case of
// that name: readers keep one test of a name in a class.
using NameCounts = std::unordered_map<std::string_view, std::size_t>;
NameCounts CountNames(const Results& results, const std::vector<std::size_t>& file);
std::string UniqueName(const TestCase& testCase, const NameCounts& counts);
void WriteCaseSuite(std::ostream& out, const Results& results, const std::vector<std::size_t>& file);
void WriteImplementationSuite(std::ostream& out, const Results& results);
std::string Attribute(std::string_view name, std::string_view value);
// Implementations no case exposes: undecided ones have runs not made, the
// others survive.
bool Undecided(const Results& results, int impl);
std::size_t Survivors(const Results& results);
std::size_t UndecidedCount(const Results& results);

}  // namespace

void WriteJunitReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  const std::size_t survivors = Survivors(results);
  const bool tolerated = SurvivorsTolerated(results);
  const std::size_t tests = results.cases.size() + FaultyCount;
  const std::size_t errors = CasesWithRunsNotMade(results).size() + UndecidedCount(results);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" << Attribute("name", "locate-score")
      << Attribute("tests", std::to_string(tests))
      << Attribute("failures", std::to_string(results.score.wrongCount + (tolerated ? 0 : survivors)))
      << Attribute("errors", std::to_string(errors))
      << Attribute("skipped", std::to_string(tolerated ? survivors : 0))
      << ">\n";
  for (const std::vector<std::size_t>& file : CasesByFile(results)) WriteCaseSuite(out, results, file);
  WriteImplementationSuite(out, results);
  out << "</testsuites>\n";
}

namespace {

std::vector<std::vector<std::size_t>> CasesByFile(const Results& results) {
  std::vector<std::vector<std::size_t>> files;
  std::map<std::string, std::size_t> fileIndex;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const auto [at, added] = fileIndex.try_emplace(results.cases[i].file, files.size());
    if (added) files.emplace_back();
    files[at->second].push_back(i);
  }
  return files;
}

// How many cases of a file bear each name, counted once for the file.
NameCounts CountNames(const Results& results, const std::vector<std::size_t>& file) {
  NameCounts counts;
  for (const std::size_t i : file) ++counts[results.cases[i].name];
  return counts;
}

std::string UniqueName(const TestCase& testCase, const NameCounts& counts) {
  if (counts.at(testCase.name) == 1) return testCase.name;
  return testCase.name + " (line " + std::to_string(testCase.line) + ")";
}

void WriteCaseSuite(std::ostream& out, const Results& results, const std::vector<std::size_t>& file) {
  const std::string& path = results.cases[file.front()].file;
  const auto failures = std::count_if(file.begin(), file.end(), [&](std::size_t i) {
    return results.score.cases[i].wrong;
  });
  std::vector<std::string> notMade(file.size());
  for (std::size_t k = 0; k < file.size(); ++k) {
    notMade[k] = DescribeNotMade(results.score.cases[file[k]], results.runs[file[k]]);
  }
  const auto errors = std::count_if(notMade.begin(), notMade.end(),
                                    [](const std::string& runs) { return !runs.empty(); });
  out << "  <testsuite" << Attribute("name", path) << Attribute("tests", std::to_string(file.size()))
      << Attribute("failures", std::to_string(failures)) << Attribute("errors", std::to_string(errors))
      << Attribute("skipped", "0") << ">\n";
  const NameCounts counts = CountNames(results, file);
  for (std::size_t k = 0; k < file.size(); ++k) {
    const std::size_t i = file[k];
    const TestCase& testCase = results.cases[i];
    out << "    <testcase" << Attribute("classname", path) << Attribute("name", UniqueName(testCase, counts))
        << Attribute("file", path) << Attribute("line", std::to_string(testCase.line));
    if (!notMade[k].empty()) {
      out << ">\n      <error" << Attribute("message", "runs not made: " + notMade[k])
          << Attribute("type", "runs not made") << ">" << XmlText(std::string(kIncomplete) + "\n")
          << "</error>\n    </testcase>\n";
      continue;
    }
    if (!results.score.cases[i].wrong) {
      out << "/>\n";
      continue;
    }
    const std::string expected = testCase.expected.empty() ? "nothing" : testCase.expected;
    const std::string reference = DescribeAnswer(results.runs[i][0]);
    std::string message = "expected " + expected;
    message.append(", the reference said ").append(reference);
    std::string detail = "the reference does not give the expected answer\nexpected: " + expected;
    detail.append("\nthe reference said: ").append(reference).push_back('\n');
    out << ">\n      <failure" << Attribute("message", message) << Attribute("type", "wrong case") << ">"
        << XmlText(detail) << "</failure>\n    </testcase>\n";
  }
  out << "  </testsuite>\n";
}

// Each implementation at the check it switches off in the locator's source.
void WriteImplementationSuite(std::ostream& out, const Results& results) {
  const std::size_t survivors = Survivors(results);
  const bool tolerated = SurvivorsTolerated(results);
  out << "  <testsuite" << Attribute("name", kImplementations)
      << Attribute("tests", std::to_string(FaultyCount))
      << Attribute("failures", std::to_string(tolerated ? 0 : survivors))
      << Attribute("errors", std::to_string(UndecidedCount(results)))
      << Attribute("skipped", std::to_string(tolerated ? survivors : 0)) << ">\n";
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::string name = ImplementationName(impl);
    const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
    out << "    <testcase" << Attribute("classname", kImplementations) << Attribute("name", name)
        << Attribute("file", "locator/locator.cpp") << Attribute("line", std::to_string(place.line));
    if (results.score.exposed[ImplIndex(impl)]) {
      out << "/>\n";
      continue;
    }
    if (Undecided(results, impl)) {
      out << ">\n      <error" << Attribute("message", UndecidedWords(RunsNotMade(results, impl)))
          << Attribute("type", "runs not made") << ">" << XmlText(std::string(kIncomplete) + "\n")
          << "</error>\n    </testcase>\n";
      continue;
    }
    const std::string why = "no valid case exposes " + name;
    if (tolerated) {
      out << ">\n      <skipped"
          << Attribute("message", why + "; --min-exposed " + std::to_string(results.minExposed) + " is met")
          << "/>\n    </testcase>\n";
    } else {
      out << ">\n      <failure" << Attribute("message", why) << Attribute("type", "survived") << ">"
          << XmlText("the " + std::string(CheckName(impl)) +
                     " check switched off, as if it had failed, gives the expected answer to every "
                     "valid case\n")
          << "</failure>\n    </testcase>\n";
    }
  }
  out << "  </testsuite>\n";
}

bool Undecided(const Results& results, int impl) {
  return !results.score.exposed[ImplIndex(impl)] && RunsNotMade(results, impl) > 0;
}

std::size_t Survivors(const Results& results) {
  return static_cast<std::size_t>(FaultyCount - results.score.exposedCount) - UndecidedCount(results);
}

std::size_t UndecidedCount(const Results& results) {
  std::size_t count = 0;
  for (int impl = 1; impl < ImplCount; ++impl) count += Undecided(results, impl);
  return count;
}

std::string Attribute(std::string_view name, std::string_view value) {
  std::string attribute(1, ' ');
  attribute.append(name).append("=\"").append(XmlText(value)).push_back('"');
  return attribute;
}

}  // namespace

}  // namespace locate_score
