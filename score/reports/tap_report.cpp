// The TAP report: version 13, which TAP 14 readers take too; a test point per
// case, then one per faulty implementation.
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

// One line: line breaks as blanks.
std::string OneLine(std::string_view text);
// A point's description: one line, '#' and '\' escaped.
std::string Description(std::string_view text);
std::string Implementations(const CaseScore& row);
void WriteImplementationPoint(std::ostream& out, const Results& results, int impl);

}  // namespace

// Writes the plan first, so the points after it must number exactly the cases plus FaultyCount:
// each pass of the case loop writes one, whichever branch it takes, and each call of
// WriteImplementationPoint one more. The cases, their scores and their runs are read by the same
// index, so the three must stay in step. The closing comment lines count as no point.
void WriteTapReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  // With 5 cases and 13 faulty implementations the plan is 1..18.
  out << "TAP version 13\n1.." << results.cases.size() + FaultyCount << '\n';
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& c = results.cases[i];
    const CaseScore& row = results.score.cases[i];
    const std::string what = TerminalCaseAt(c);
    const std::string notMade = DescribeNotMade(row, results.runs[i]);
    // Tested before the verdict, so a case with runs not made is told as incomplete whatever its
    // verdict; the continue keeps it from writing a second point under the same number.
    if (!notMade.empty()) {
      out << "not ok " << i + 1 << " - " << Description(what + " has runs not made") << "\n"
          << "  ---\n"
          << "  message: " << JsonString(std::string(kIncomplete)) << '\n'
          << "  notMade: " << JsonString(notMade) << '\n'
          << "  ...\n";
      continue;
    }
    // Every verdict but Wrong passes, even where the case exposes nothing.
    if (row.verdict != CaseVerdict::Wrong) {
      out << "ok " << i + 1 << " - " << Description(what + " exposes " + Implementations(row)) << '\n';
      continue;
    }
    // The diagnostics' scalars are JSON strings, which YAML reads as they are.
    out << "not ok " << i + 1 << " - " << Description(what + " is wrong") << "\n"
        << "  ---\n"
        << "  message: " << JsonString(std::string(kWrongCase)) << '\n'
        << "  expected: " << JsonString(std::string(ExpectedAnswer(c))) << '\n'
        << "  reference: " << JsonString(DescribeAnswer(results.runs[i][0])) << '\n'
        << "  ...\n";
  }
  for (int impl = 1; impl < ImplCount; ++impl) WriteImplementationPoint(out, results, impl);
  out << "# " << SummaryLine(results.score) << '\n';
  for (const AnalysisLine& line : AnalysisLines(results.cases, results.score, results.analysis)) {
    // A line break left in the text would put its rest on a line without the "# ", to be read as
    // TAP.
    out << "# " << OneLine(line.label + ": " + line.text) << '\n';
  }
}

namespace {

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // Replaced one for one, so "\r\n" becomes two blanks.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

std::string Description(std::string_view text) {
  std::string description;
  for (const char c : OneLine(text)) {
    if (c == '#' || c == '\\') description += '\\';
    description += c;
  }
  return description;
}

// Point cases + impl: "ok" when exposed, else "not ok", marked TODO when the
// survivor is tolerated so that the stream fails exactly when the run does.
void WriteImplementationPoint(std::ostream& out, const Results& results, int impl) {
  // Numbers go on from the cases: after 5 cases, implementation 1 is point 6.
  const std::size_t point = results.cases.size() + ImplIndex(impl);
  const std::string what = ImplementationName(impl);
  const ImplVerdict verdict = results.verdicts[ImplIndex(impl)];
  switch (verdict) {
    case ImplVerdict::Exposed: {
      // front() needs a non-empty list, so the Exposed verdict must mean that at least one case
      // exposes the implementation.
      const TestCase& first = results.cases[CasesExposing(results.score, impl).front()];
      out << "ok " << point << " - " << Description(what + " is exposed by " + first.Name()) << '\n';
      return;
    }
    case ImplVerdict::Undecided:
      out << "not ok " << point << " - "
          << Description(what + " is " + UndecidedWords(results.runsNotMade[ImplIndex(impl)])) << '\n';
      return;
    case ImplVerdict::Survives:
    case ImplVerdict::Tolerated:
      out << "not ok " << point << " - " << Description(what + " survives");
      // Added outside Description, which would escape the '#' and turn the directive into plain
      // text.
      if (verdict == ImplVerdict::Tolerated) out << " # TODO " << MinExposedMet(results.minExposed);
      out << '\n';
      return;
  }
}

std::string Implementations(const CaseScore& row) {
  std::string list;
  // Starts at 1 to pass over the reference; a row exposing 2 and 5 gives "2, 5".
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (row.exposes[impl]) list += (list.empty() ? "" : ", ") + std::to_string(impl);
  }
  return list.empty() ? std::string(kNothing) : list;
}

}  // namespace

}  // namespace locate_score
