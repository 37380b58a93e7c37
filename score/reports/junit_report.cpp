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
#include "score/reports/report_limits.h"
#include "score/reports/wording.h"
#include "score/reports/xml_text.h"

namespace locate_score {

namespace {

// The suite of the implementations, and the class of its test cases.
constexpr std::string_view kImplementations = "locate-point implementations";

// The case's name, with its line added where its file has another case of
// that name: readers keep one test of a name in a class.
using NameCounts = std::unordered_map<std::string, std::size_t>;
// The counts cover the whole file, listed or not, so they must come from the same `file` whose
// cases are later passed to UniqueName.
NameCounts CountNames(const Results& results, const FileCases& file);
std::string UniqueName(const TestCase& testCase, const NameCounts& counts);
// What a file's suite holds: the cases it lists, each a test, and past
// kJunitCasesListed cases in the run, a test for its passing cases and one for
// its failing cases not listed.
struct Listing {
  std::vector<std::size_t> listed;    // indices of the run's cases
  // Runs parallel to `listed`: entry k belongs to the case whose index is listed[k], and is empty
  // when DescribeNotMade had nothing to say of that case.
  std::vector<std::string> notMade;   // of each listed case, its runs not made
  std::size_t passing = 0;            // grouped into one test
  std::size_t wrongLeft = 0;          // failing cases grouped into one test
  // Cases met once `room` was used up that are not wrong but have runs not made; they share one
  // test with those of wrongLeft.
  std::size_t notMadeLeft = 0;
  // Tests, Failures and Errors are asked both for the root's totals and for the file's own suite,
  // so the two agree.
  [[nodiscard]] std::size_t Tests() const;
  [[nodiscard]] std::size_t Failures(const Results& results) const;
  [[nodiscard]] std::size_t Errors() const;
};
// Every case of `file`, or, in a run of more than kJunitCasesListed, its
// failing ones while `room` lasts; `room` is taken down by those listed.
Listing ListOf(const Results& results, const FileCases& file, std::size_t& room);
// Needs a `file` with at least one case, since the suite takes its path from the first, and the
// `listing` that ListOf made from that same file.
void WriteCaseSuite(std::ostream& out, const Results& results, const FileCases& file,
                    const Listing& listing);
void WriteLeftOut(std::ostream& out, const std::string& path, const TestCase& first, const Listing& listing);
void WriteImplementationSuite(std::ostream& out, const Results& results);
void WriteCaseErrors(std::ostream& out, const std::vector<CaseError>& errors);
// Puts its value through XmlText itself, so callers hand over plain text; the body of an element
// needs its own call of XmlText.
std::string Attribute(std::string_view name, std::string_view value);

}  // namespace

// Case errors replace the whole report: when there are some, only they are written. Otherwise the
// listings are all made first, because the root element states totals that must be known before
// any suite is written, and then the suites follow, the case files first and the implementations
// last.
void WriteJunitReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  if (!results.errors.empty()) {
    WriteCaseErrors(out, results.errors);
    return;
  }
  // One allowance for the whole run, not one per file: files that come earlier use it up first.
  // With room for 2, a first file with three wrong cases lists two and groups one, and each later
  // file can only group its failing cases.
  std::size_t room = results.cases.size() <= kJunitCasesListed ? results.cases.size() : kJunitCasesListed;
  std::vector<Listing> listings;
  // The totals start from the implementations' suite, where each faulty implementation is one
  // test; the loop then adds the files' tests.
  std::size_t tests = FaultyCount;
  std::size_t failures = CountOf(results, ImplVerdict::Survives);
  std::size_t errors = CountOf(results, ImplVerdict::Undecided);
  for (const FileCases& file : results.caseFiles) {
    // Lowers `room` for the files after it, so the files must be taken in order and each only
    // once.
    listings.push_back(ListOf(results, file, room));
    tests += listings.back().Tests();
    failures += listings.back().Failures(results);
    errors += listings.back().Errors();
  }
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" << Attribute("name", "locate-score")
      << Attribute("tests", std::to_string(tests)) << Attribute("failures", std::to_string(failures))
      << Attribute("errors", std::to_string(errors))
      << Attribute("skipped", std::to_string(CountOf(results, ImplVerdict::Tolerated)))
      << ">\n";
  // listings[k] was made from caseFiles[k], so both are walked with one index.
  for (std::size_t k = 0; k < listings.size(); ++k) WriteCaseSuite(out, results, results.caseFiles[k], listings[k]);
  WriteImplementationSuite(out, results);
  out << "</testsuites>\n";
}

namespace {

// How many cases of a file bear each name, counted once for the file.
NameCounts CountNames(const Results& results, const FileCases& file) {
  NameCounts counts;
  // `file` holds indices into results.cases; a name not met before starts at zero.
  for (const std::size_t i : file) ++counts[results.cases[i].Name()];
  return counts;
}

std::string UniqueName(const TestCase& testCase, const NameCounts& counts) {
  if (counts.at(testCase.Name()) == 1) return testCase.Name();
  return testCase.Name() + " (line " + std::to_string(testCase.Line()) + ")";
}

std::size_t Listing::Tests() const {
  // Each group is one test however many cases it holds: 3 listed, 5 passing, 2 wrong left and 1
  // with runs not made left give 3 + 1 + 1 = 5 tests.
  return listed.size() + (passing > 0 ? 1 : 0) + (wrongLeft + notMadeLeft > 0 ? 1 : 0);
}

std::size_t Listing::Failures(const Results& results) const {
  const auto wrong = std::count_if(listed.begin(), listed.end(), [&](std::size_t i) {
    return results.score.cases[i].verdict == CaseVerdict::Wrong;
  });
  // The shared test of the cases left out is a failure as soon as one of them is wrong.
  return static_cast<std::size_t>(wrong) + (wrongLeft > 0 ? 1 : 0);
}

std::size_t Listing::Errors() const {
  const auto errors = std::count_if(notMade.begin(), notMade.end(), [](const std::string& runs) { return !runs.empty(); });
  // The shared test counts as an error only when no wrong case is in it, so it is never both a
  // failure and an error; WriteLeftOut picks its element by the same rule.
  return static_cast<std::size_t>(errors) + (wrongLeft == 0 && notMadeLeft > 0 ? 1 : 0);
}

Listing ListOf(const Results& results, const FileCases& file, std::size_t& room) {
  // Judged by the size of the whole run, not of this file, so a small file in a large run has its
  // passing cases grouped too.
  const bool whole = results.cases.size() <= kJunitCasesListed;
  Listing listing;
  for (const std::size_t i : file) {
    std::string notMade = DescribeNotMade(results.score.cases[i], results.runs[i]);
    const bool wrong = results.score.cases[i].verdict == CaseVerdict::Wrong;
    // Passing cases are grouped before `room` is looked at and so take none of it. In a run listed
    // whole they go on to the branches below like the others.
    if (!whole && !wrong && notMade.empty()) {
      ++listing.passing;
    } else if (room == 0) {
      // A case that is wrong and also has runs not made is counted once, as wrong.
      ++(wrong ? listing.wrongLeft : listing.notMadeLeft);
    } else {
      --room;
      // Both vectors grow together, which keeps entry k of one matched to entry k of the other.
      listing.listed.push_back(i);
      listing.notMade.push_back(std::move(notMade));
    }
  }
  return listing;
}

void WriteCaseSuite(std::ostream& out, const Results& results, const FileCases& file,
                    const Listing& listing) {
  const std::string& path = results.cases[file.front()].File();
  out << "  <testsuite" << Attribute("name", path) << Attribute("tests", std::to_string(listing.Tests()))
      << Attribute("failures", std::to_string(listing.Failures(results)))
      << Attribute("errors", std::to_string(listing.Errors())) << Attribute("skipped", "0") << ">\n";
  // Counted over the whole file rather than the listed cases, so a listed case gets its line even
  // when its namesake is only in a group.
  const NameCounts counts = CountNames(results, file);
  const std::vector<std::string>& notMade = listing.notMade;
  for (std::size_t k = 0; k < listing.listed.size(); ++k) {
    // `k` is the place in the listing and indexes notMade; `i` is the place in the run and indexes
    // cases, runs and verdicts.
    const std::size_t i = listing.listed[k];
    const TestCase& testCase = results.cases[i];
    // The start tag is left open here: a case that passes closes it with "/>", the others with ">"
    // before their child element.
    out << "    <testcase" << Attribute("classname", path) << Attribute("name", UniqueName(testCase, counts))
        << Attribute("file", path) << Attribute("line", std::to_string(testCase.Line()));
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
    // Entry 0 of a case's runs is the reference's; the faulty implementations are numbered from 1.
    const RunResult reference = results.runs[i][0];
    std::string detail(kWrongCase);
    detail.append("\nexpected: ").append(ExpectedAnswer(testCase));
    detail.append("\nthe reference said: ").append(DescribeAnswer(reference)).push_back('\n');
    out << ">\n      <failure" << Attribute("message", ExpectedAndSaid(testCase, reference))
        << Attribute("type", "wrong case") << ">" << XmlText(detail) << "</failure>\n    </testcase>\n";
  }
  WriteLeftOut(out, path, results.cases[file.front()], listing);
  out << "  </testsuite>\n";
}

// The tests that stand for cases not listed, at the file's first line.
void WriteLeftOut(std::ostream& out, const std::string& path, const TestCase& first, const Listing& listing) {
  // Leaves the start tag open, so whoever calls it must finish the element.
  const auto test = [&](const std::string& name) {
    out << "    <testcase" << Attribute("classname", path) << Attribute("name", name) << Attribute("file", path)
        << Attribute("line", std::to_string(first.Line()));
  };
  if (listing.passing > 0) {
    test(std::to_string(listing.passing) + (listing.passing == 1 ? " case that passes" : " cases that pass"));
    out << "/>\n";
  }
  const std::size_t left = listing.wrongLeft + listing.notMadeLeft;
  if (left == 0) return;
  test(std::to_string(left) + " failing cases more");
  // One wrong case among those left makes the test a failure: 1 wrong and 4 with runs not made are
  // written as a single "failure" for 5 cases.
  const char* element = listing.wrongLeft > 0 ? "failure" : "error";
  out << ">\n      <" << element << Attribute("message", MoreCasesInJson(left)) << Attribute("type", "cases left out")
      << "/>\n    </testcase>\n";
}

// Each implementation at the check it switches off in the locator's source.
void WriteImplementationSuite(std::ostream& out, const Results& results) {
  // These are the same counts that WriteJunitReport adds to the root's totals, so a change to one
  // must be made to the other.
  out << "  <testsuite" << Attribute("name", kImplementations)
      << Attribute("tests", std::to_string(FaultyCount))
      << Attribute("failures", std::to_string(CountOf(results, ImplVerdict::Survives)))
      << Attribute("errors", std::to_string(CountOf(results, ImplVerdict::Undecided)))
      << Attribute("skipped", std::to_string(CountOf(results, ImplVerdict::Tolerated))) << ">\n";
  // Starts at 1 because 0 is the reference, which is not under test here.
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::string name = ImplementationName(impl);
    const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
    out << "    <testcase" << Attribute("classname", kImplementations) << Attribute("name", name)
        << Attribute("file", "locator/locator.cpp") << Attribute("line", std::to_string(place.line));
    // Every branch has to close the start tag written above.
    switch (results.verdicts[ImplIndex(impl)]) {
      case ImplVerdict::Exposed: out << "/>\n"; break;
      case ImplVerdict::Undecided:
        out << ">\n      <error" << Attribute("message", UndecidedWords(results.runsNotMade[ImplIndex(impl)]))
            << Attribute("type", "runs not made") << ">" << XmlText(std::string(kIncomplete) + "\n")
            << "</error>\n    </testcase>\n";
        break;
      // Counted under "skipped" and not as a failure, with a message that gives both that no case
      // exposes it and that the minimum was met.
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

// A suite per file with errors, in the order met, and a failing test per
// error, the first kJunitCasesListed of them; in each file one more failing
// test for its errors past those.
void WriteCaseErrors(std::ostream& out, const std::vector<CaseError>& errors) {
  // Views of the names held in `errors`, which outlives them. The linear search keeps the files in
  // the order met, and the position of a name here is the index into `listed` and `leftOut`.
  std::vector<std::string_view> files;
  for (const CaseError& error : errors) {
    if (std::find(files.begin(), files.end(), error.file) == files.end()) files.emplace_back(error.file);
  }
  // Of each file, the errors listed and the first of those left out.
  std::vector<std::vector<const CaseError*>> listed(files.size());
  // The pointer stays null while the count is 0.
  std::vector<std::pair<const CaseError*, std::size_t>> leftOut(files.size(), {nullptr, 0});
  std::size_t tests = 0;
  for (const CaseError& error : errors) {
    // Always finds the file, since the loop above entered the name of every error.
    const auto k = static_cast<std::size_t>(std::find(files.begin(), files.end(), error.file) - files.begin());
    // `tests` counts listed errors and grouped tests alike and never falls, so once the limit is
    // reached no later error is listed. With a limit of 2 and errors in files A, A, B, A, B, B,
    // the two first are listed, B groups three and A one, which makes 4 tests.
    if (tests < kJunitCasesListed) {
      listed[k].push_back(&error);
      ++tests;
    } else {
      // Compares the count before it is raised, so only a file's first error left out adds a test;
      // the later ones just raise the count.
      if (leftOut[k].second++ == 0) {
        leftOut[k].first = &error;
        ++tests;
      }
    }
  }
  // One number serves for tests and failures, because each test written here fails.
  const std::string count = std::to_string(tests);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" << Attribute("name", "locate-score")
      << Attribute("tests", count) << Attribute("failures", count) << Attribute("errors", "0")
      << Attribute("skipped", "0") << ">\n";
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string_view file = files[k];
    const std::string failures = std::to_string(listed[k].size() + (leftOut[k].second > 0 ? 1 : 0));
    out << "  <testsuite" << Attribute("name", file) << Attribute("tests", failures)
        << Attribute("failures", failures) << Attribute("errors", "0") << Attribute("skipped", "0") << ">\n";
    for (const CaseError* listedError : listed[k]) {
      const CaseError& error = *listedError;
      const std::string_view title = CaseErrorTitle(error);
      const std::string line = std::to_string(error.line);
      // An error whose line is not above 0 belongs to no line, so its test has neither a "line"
      // attribute nor a line in its name.
      out << "    <testcase" << Attribute("classname", file)
          << Attribute("name", error.line > 0 ? std::string(title) + " (line " + line + ")" : std::string(title))
          << Attribute("file", file) << (error.line > 0 ? Attribute("line", line) : "") << ">\n      <failure"
          << Attribute("message", error.what) << Attribute("type", title) << ">" << XmlText(Describe(error) + "\n")
          << "</failure>\n    </testcase>\n";
    }
    // A count above 0 means `first` was set, so it may be dereferenced inside.
    if (const auto [first, left] = leftOut[k]; left > 0) {
      const std::string line = std::to_string(first->line);
      out << "    <testcase" << Attribute("classname", file)
          << Attribute("name", std::to_string(left) + " errors more (line " + line + ")") << Attribute("file", file)
          << Attribute("line", line) << ">\n      <failure" << Attribute("message", MoreErrorsOnStandardError(left))
          << Attribute("type", "errors left out") << "/>\n    </testcase>\n";
    }
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
}

std::string Attribute(std::string_view name, std::string_view value) {
  // The leading space lets attributes be written straight after the element's name and after each
  // other: "line" and "7" give a space and then line="7".
  std::string attribute(1, ' ');
  attribute.append(name).append("=\"").append(XmlText(value)).push_back('"');
  return attribute;
}

}  // namespace

}  // namespace locate_score
