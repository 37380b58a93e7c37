// The JUnit XML report: what CI systems show as test results.
#include <algorithm>
#include <cstddef>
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

// The case's name, with its line added where its file has another case of
// that name: readers keep one test of a name in a class.
using NameCounts = std::unordered_map<std::string_view, std::size_t>;
// The keys are views of the names held in `results.cases`, so the map must not outlive `results`,
// nor be used after those names change.
NameCounts CountNames(const Results& results, const std::vector<std::size_t>& file);
std::string UniqueName(const TestCase& testCase, const NameCounts& counts);
void WriteCaseSuite(std::ostream& out, const Results& results, const std::vector<std::size_t>& file);
void WriteImplementationSuite(std::ostream& out, const Results& results);
void WriteCaseErrors(std::ostream& out, const std::vector<CaseError>& errors);
std::string Attribute(std::string_view name, std::string_view value);

}  // namespace

// Errors in the cases replace the whole report: when there are any, only they are written, and
// neither the score nor the implementations appear. Otherwise there is one suite per case file, in
// the order of `caseFiles`, and the implementations' suite last.
void WriteJunitReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  if (!results.errors.empty()) {
    WriteCaseErrors(out, results.errors);
    return;
  }
  // The totals stand in the root's start tag, so they are taken from `results` before any suite is
  // written. A test here is a case or a faulty implementation; whatever adds tests to a suite has
  // to be added here too.
  const std::size_t tests = results.cases.size() + FaultyCount;
  // Cases and implementations are summed: 3 cases not made and 1 undecided implementation give
  // errors="4".
  const std::size_t errors = results.casesNotMade.size() + CountOf(results, ImplVerdict::Undecided);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" << Attribute("name", "locate-score")
      << Attribute("tests", std::to_string(tests))
      << Attribute("failures", std::to_string(results.score.wrongCount + CountOf(results, ImplVerdict::Survives)))
      << Attribute("errors", std::to_string(errors))
      << Attribute("skipped", std::to_string(CountOf(results, ImplVerdict::Tolerated)))
      << ">\n";
  for (const std::vector<std::size_t>& file : results.caseFiles) WriteCaseSuite(out, results, file);
  WriteImplementationSuite(out, results);
  out << "</testsuites>\n";
}

namespace {

// How many cases of a file bear each name, counted once for the file.
NameCounts CountNames(const Results& results, const std::vector<std::size_t>& file) {
  NameCounts counts;
  // A name met for the first time starts at zero, so a name borne by one case ends at 1.
  for (const std::size_t i : file) ++counts[results.cases[i].name];
  return counts;
}

std::string UniqueName(const TestCase& testCase, const NameCounts& counts) {
  if (counts.at(testCase.name) == 1) return testCase.name;
  return testCase.name + " (line " + std::to_string(testCase.line) + ")";
}

void WriteCaseSuite(std::ostream& out, const Results& results, const std::vector<std::size_t>& file) {
  // `file` holds indices into `results.cases` and must not be empty. The path of its first case
  // stands for the whole group.
  const std::string& path = results.cases[file.front()].file;
  const auto failures = std::count_if(file.begin(), file.end(), [&](std::size_t i) {
    return results.score.cases[i].verdict == CaseVerdict::Wrong;
  });
  // Indexed by position in `file`, not by case number. An empty text means the case has no error.
  // The texts are made before the start tag because its errors count needs them, and are used
  // again for each case below.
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
    // The start tag is left open here. Each way through the rest of the loop has to end it, either
    // at once for a pass or with a child element and an end tag.
    out << "    <testcase" << Attribute("classname", path) << Attribute("name", UniqueName(testCase, counts))
        << Attribute("file", path) << Attribute("line", std::to_string(testCase.line));
    // Looked at before the verdict, so a case whose runs were not made gets an error element and
    // never a failure besides.
    if (!notMade[k].empty()) {
      out << ">\n      <error" << Attribute("message", "runs not made: " + notMade[k])
          << Attribute("type", "runs not made") << ">" << XmlText(std::string(kIncomplete) + "\n")
          << "</error>\n    </testcase>\n";
      continue;
    }
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) {
      out << "/>\n";
      continue;
    }
    // Run 0 of a case is the reference's; the faulty implementations are numbered from 1.
    const RunResult reference = results.runs[i][0];
    // The pieces are joined raw, and the whole goes through XmlText once when it is written.
    std::string detail(kWrongCase);
    detail.append("\nexpected: ").append(ExpectedAnswer(testCase));
    detail.append("\nthe reference said: ").append(DescribeAnswer(reference)).push_back('\n');
    out << ">\n      <failure" << Attribute("message", ExpectedAndSaid(testCase, reference))
        << Attribute("type", "wrong case") << ">" << XmlText(detail) << "</failure>\n    </testcase>\n";
  }
  out << "  </testsuite>\n";
}

// Each implementation at the check it switches off in the locator's source.
void WriteImplementationSuite(std::ostream& out, const Results& results) {
  out << "  <testsuite" << Attribute("name", kImplementations)
      << Attribute("tests", std::to_string(FaultyCount))
      << Attribute("failures", std::to_string(CountOf(results, ImplVerdict::Survives)))
      << Attribute("errors", std::to_string(CountOf(results, ImplVerdict::Undecided)))
      << Attribute("skipped", std::to_string(CountOf(results, ImplVerdict::Tolerated))) << ">\n";
  // Starts at 1 to pass over the reference. The loop writes ImplCount - 1 tests, which must agree
  // with the FaultyCount given in the suite's tag.
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::string name = ImplementationName(impl);
    // Where the check is not found, a fixed place is used, so the test still has a line attribute.
    const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
    out << "    <testcase" << Attribute("classname", kImplementations) << Attribute("name", name)
        << Attribute("file", "locator/locator.cpp") << Attribute("line", std::to_string(place.line));
    // Each verdict ends the start tag written above, so a verdict added to the enum needs its own
    // case here.
    switch (results.verdicts[ImplIndex(impl)]) {
      case ImplVerdict::Exposed: out << "/>\n"; break;
      case ImplVerdict::Undecided:
        out << ">\n      <error" << Attribute("message", UndecidedWords(results.runsNotMade[ImplIndex(impl)]))
            << Attribute("type", "runs not made") << ">" << XmlText(std::string(kIncomplete) + "\n")
            << "</error>\n    </testcase>\n";
        break;
      // Counted under skipped and not under failures, here and in the totals; the message adds the
      // minimum that was met.
      case ImplVerdict::Tolerated:
        out << ">\n      <skipped"
            << Attribute("message", NoCaseExposes(name) + "; " + MinExposedMet(results.minExposed))
            << "/>\n    </testcase>\n";
        break;
      case ImplVerdict::Survives:
        out << ">\n      <failure" << Attribute("message", NoCaseExposes(name)) << Attribute("type", "survived")
            << ">" << XmlText(SurvivorWords(impl) + "\n") << "</failure>\n    </testcase>\n";
        break;
    }
  }
  out << "  </testsuite>\n";
}

// A suite per file with errors, in the order met, and a failing test per error.
void WriteCaseErrors(std::ostream& out, const std::vector<CaseError>& errors) {
  // Every error is a failing test, so one number serves for both tests and failures.
  const std::string count = std::to_string(errors.size());
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" << Attribute("name", "locate-score")
      << Attribute("tests", count) << Attribute("failures", count) << Attribute("errors", "0")
      << Attribute("skipped", "0") << ">\n";
  // A list searched from the front keeps the order of first appearance: errors in b, a, b give the
  // suites b, a. Its views point into `errors`.
  std::vector<std::string_view> files;
  for (const CaseError& error : errors) {
    if (std::find(files.begin(), files.end(), error.file) == files.end()) files.emplace_back(error.file);
  }
  for (const std::string_view file : files) {
    // The same test counts the suite's failures and picks the errors written in it, so the two
    // agree.
    const auto inFile = [file](const CaseError& error) { return error.file == file; };
    const std::string failures = std::to_string(std::count_if(errors.begin(), errors.end(), inFile));
    out << "  <testsuite" << Attribute("name", file) << Attribute("tests", failures)
        << Attribute("failures", failures) << Attribute("errors", "0") << Attribute("skipped", "0") << ">\n";
    for (const CaseError& error : errors) {
      if (!inFile(error)) continue;
      const std::string_view title = CaseErrorTitle(error);
      const std::string line = std::to_string(error.line);
      // A line of 0 or less means that the error has no line: the name then gets no suffix and the
      // line attribute is left out.
      out << "    <testcase" << Attribute("classname", file)
          << Attribute("name", error.line > 0 ? std::string(title) + " (line " + line + ")" : std::string(title))
          << Attribute("file", file) << (error.line > 0 ? Attribute("line", line) : "") << ">\n      <failure"
          << Attribute("message", error.what) << Attribute("type", title) << ">" << XmlText(Describe(error) + "\n")
          << "</failure>\n    </testcase>\n";
    }
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
}

// The leading space lets calls be chained directly after a tag's name or another attribute. Only
// the value goes through XmlText; the name is written as given, so it must already be a valid
// attribute name.
std::string Attribute(std::string_view name, std::string_view value) {
  std::string attribute(1, ' ');
  attribute.append(name).append("=\"").append(XmlText(value)).push_back('"');
  return attribute;
}

}  // namespace

}  // namespace locate_score
