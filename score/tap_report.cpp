// The TAP report: version 13, which TAP 14 readers take too; a test point per
// case, then one per faulty implementation.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/reports.h"

namespace {

// One line: line breaks as blanks.
std::string OneLine(std::string_view text);
// A point's description: one line, '#' and '\' escaped.
std::string Description(std::string_view text);
// A YAML scalar: JSON's quoted string, which YAML reads as it is.
std::string Quoted(const std::string& text);
std::string Implementations(const CaseScore& row);
void WriteImplementationPoint(std::ostream& out, const Results& results, int impl);

}  // namespace

void WriteTapReport(std::ostream& out, const Results& results) {
  out << "TAP version 13\n1.." << results.cases.size() + FaultyCount << '\n';
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& c = results.cases[i];
    const CaseScore& row = results.score.cases[i];
    const std::string what = c.name + " at " + c.file + ":" + std::to_string(c.line);
    if (!row.wrong) {
      out << "ok " << i + 1 << " - " << Description(what + " exposes " + Implementations(row)) << '\n';
      continue;
    }
    out << "not ok " << i + 1 << " - " << Description(what + " is wrong") << "\n"
        << "  ---\n"
        << "  message: " << Quoted("the reference does not give the expected answer") << '\n'
        << "  expected: " << Quoted(c.expected.empty() ? "nothing" : c.expected) << '\n'
        << "  reference: " << Quoted(DescribeAnswer(results.runs[i][0])) << '\n'
        << "  ...\n";
  }
  for (int impl = 1; impl < ImplCount; ++impl) WriteImplementationPoint(out, results, impl);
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
  for (const char c : OneLine(text)) {
    if (c == '#' || c == '\\') description += '\\';
    description += c;
  }
  return description;
}

std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Point cases + impl: "ok" when exposed, else "not ok", marked TODO when the
// run tolerates survivors so that the stream fails exactly when the run does.
void WriteImplementationPoint(std::ostream& out, const Results& results, int impl) {
  const std::size_t point = results.cases.size() + static_cast<std::size_t>(impl);
  const std::string what = ImplementationName(impl);
  const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
  if (!killers.empty()) {
    const TestCase& first = results.cases[killers.front()];
    out << "ok " << point << " - " << Description(what + " is exposed by " + first.name) << '\n';
    return;
  }
  out << "not ok " << point << " - " << Description(what + " survives");
  if (SurvivorsTolerated(results)) {
    out << " # TODO --min-exposed " << results.minExposed << " is met";
  }
  out << '\n';
}

std::string Implementations(const CaseScore& row) {
  std::string list;
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (row.exposes[impl]) list += (list.empty() ? "" : ", ") + std::to_string(impl);
  }
  return list.empty() ? "nothing" : list;
}

}  // namespace
