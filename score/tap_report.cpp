// The TAP report: version 14, a test point per case.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "score/json_text.h"
#include "score/report_formats.h"
#include "score/wording.h"

namespace locate_score {

namespace {

// One line: line breaks as blanks.
std::string OneLine(std::string_view text);
// A point's description: one line, '#' and '\' escaped.
std::string Description(std::string_view text);
// Joins the numbers of the implementations the case exposes with ", ", or gives kNothing when
// there are none.
std::string Implementations(const CaseScore& row);

}  // namespace

// The cases, their score rows and their runs are matched by index alone, so all three must be in
// the same order. The style is ignored.
void WriteTapReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  // The plan promises one point per case, numbered from 1. Each pass of the loop below must
  // therefore print exactly one, and no cases give "1..0".
  out << "TAP version 14\n1.." << results.cases.size() << '\n';
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& c = results.cases[i];
    const CaseScore& row = results.score.cases[i];
    const std::string what = c.name + " at " + Place(c);
    const std::string notMade = DescribeNotMade(row, results.runs[i]);
    // Missing runs are looked at before row.wrong, so such a case is reported as incomplete and
    // never as wrong or as exposing something.
    if (!notMade.empty()) {
      out << "not ok " << i + 1 << " - " << Description(what + " has runs not made") << "\n"
          << "  ---\n"
          << "  message: " << JsonString(std::string(kIncomplete)) << '\n'
          << "  notMade: " << JsonString(notMade) << '\n'
          << "  ...\n";
      continue;
    }
    if (!row.wrong) {
      out << "ok " << i + 1 << " - " << Description(what + " exposes " + Implementations(row)) << '\n';
      continue;
    }
    // The diagnostics' scalars are JSON strings, which YAML reads as they are.
    out << "not ok " << i + 1 << " - " << Description(what + " is wrong") << "\n"
        << "  ---\n"
        << "  message: " << JsonString("the reference does not give the expected answer") << '\n'
        << "  expected: " << JsonString(std::string(ExpectedAnswer(c))) << '\n'
        << "  reference: " << JsonString(DescribeAnswer(results.runs[i][0])) << '\n'
        << "  ...\n";
  }
  out << "# " << SummaryLine(results.score) << '\n';
  for (const AnalysisLine& line : AnalysisLines(results.cases, results.score, results.analysis)) {
    out << "# " << OneLine(line.label + ": " + line.text) << '\n';
  }
}

namespace {

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

std::string Description(std::string_view text) {
  std::string description;
  // Line breaks go first, as one would end the test point early. An unescaped '#' could start a
  // TAP directive, so "a#b" becomes "a\#b".
  for (const char c : OneLine(text)) {
    if (c == '#' || c == '\\') description += '\\';
    description += c;
  }
  return description;
}

std::string Implementations(const CaseScore& row) {
  std::string list;
  // Index 0 is the reference, so counting starts at 1: a row exposing 3 and 7 gives "3, 7".
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (row.exposes[impl]) list += (list.empty() ? "" : ", ") + std::to_string(impl);
  }
  return list.empty() ? std::string(kNothing) : list;
}

}  // namespace

}  // namespace locate_score
