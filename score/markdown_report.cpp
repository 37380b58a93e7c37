// The Markdown report: tables that a CI job summary renders.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "score/report_formats.h"
#include "score/wording.h"

namespace locate_score {

namespace {

// Text safe in a table cell: Markdown's marks escaped, line breaks as blanks.
std::string Cell(std::string_view text);
void WriteFigures(std::ostream& out, const Score& score);
void WriteNotMade(std::ostream& out, const Results& results);
void WriteWrongCases(std::ostream& out, const Results& results);
void WriteMatrix(std::ostream& out, const Results& results);

}  // namespace

// Builds the page from the top down: heading, figures, the optional tables, then the analyses. The
// three optional sections are gated here, since their writers print a heading and a table head
// before looking at a case. A run without cases still gets its figures and analyses.
void WriteMarkdownReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  out << "### locate-score: " << Cell(SummaryLine(results.score)) << "\n\n";
  WriteFigures(out, results.score);
  if (results.score.notMadeCount > 0) WriteNotMade(out, results);
  if (results.score.wrongCount > 0) WriteWrongCases(out, results);
  if (!results.cases.empty()) WriteMatrix(out, results);
  out << "\n#### Analyses\n\n";
  for (const AnalysisLine& line : AnalysisLines(results.cases, results.score, results.analysis)) {
    out << "- **" << Cell(line.label) << ":** " << Cell(line.text) << '\n';
  }
}

namespace {

// Works byte by byte. Bytes of a multi-byte UTF-8 character match no mark and pass through
// unchanged. "a|b_c" becomes "a\|b\_c", and a CR LF pair becomes two blanks.
std::string Cell(std::string_view text) {
  constexpr std::string_view kMarks = "\\`*_[]<>|~#";
  std::string cell;
  for (const char c : text) {
    // A line break inside a cell would end the table row, so it cannot be kept even when escaped.
    if (c == '\n' || c == '\r' || c == '\t') {
      cell += ' ';
      continue;
    }
    if (kMarks.find(c) != std::string_view::npos) cell += '\\';
    cell += c;
  }
  return cell;
}

void WriteFigures(std::ostream& out, const Score& score) {
  std::string surviving;
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    // Index 0 is the reference and is left out. With 3 and 7 unexposed this gives "3, 7"; an empty
    // string is shown as "none" below.
    if (!score.exposed[impl]) surviving += (surviving.empty() ? "" : ", ") + std::to_string(impl);
  }
  out << "| cases | valid | wrong | exposed | not exposed |\n"
         "|---:|---:|---:|---:|---|\n"
      << "| " << score.cases.size() << " | " << score.cases.size() - score.wrongCount << " | "
      << score.wrongCount << " | " << score.exposedCount << " of " << FaultyCount << " | "
      << (surviving.empty() ? "none" : surviving) << " |\n";
}

void WriteNotMade(std::ostream& out, const Results& results) {
  out << "\n#### Runs not made\n\n**" << Cell(kIncomplete) << ".**\n\n"
         "| case | place | not made |\n"
         "|---|---|---|\n";
  // One index serves three parallel lists: the case, its score row and its runs.
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const std::string notMade = DescribeNotMade(results.score.cases[i], results.runs[i]);
    // An empty description means that this case has nothing to list, so it gets no row.
    if (notMade.empty()) continue;
    const TestCase& c = results.cases[i];
    out << "| " << Cell(c.name) << " | " << Cell(Place(c)) << " | " << Cell(notMade) << " |\n";
  }
}

void WriteWrongCases(std::ostream& out, const Results& results) {
  out << "\n#### Wrong cases\n\n"
         "| case | place | expected | the reference said |\n"
         "|---|---|---|---|\n";
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (!results.score.cases[i].wrong) continue;
    const TestCase& c = results.cases[i];
    // Run 0 is the reference's, whose answer is what makes a case wrong.
    out << "| " << Cell(c.name) << " | " << Cell(Place(c)) << " | "
        << ExpectedAnswer(c) << " | "
        << Cell(DescribeAnswer(results.runs[i][0])) << " |\n";
  }
}

// A blank cell where the case does not expose the implementation.
void WriteMatrix(std::ostream& out, const Results& results) {
  // The table's head is left open here, so that the loop can add one column per implementation.
  out << "\n#### Matrix\n\n" << MatrixLegend(", ") << "\n\n| case | place |";
  for (int impl = 1; impl < ImplCount; ++impl) out << ' ' << impl << " |";
  // The delimiter row needs as many cells as the head, or Markdown does not take the lines as a
  // table. Both loops therefore run over the same range.
  out << "\n|---|---|";
  for (int impl = 1; impl < ImplCount; ++impl) out << ":-:|";
  out << '\n';
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    out << "| " << Cell(results.cases[i].name) << " | " << Cell(Place(results.cases[i])) << " |";
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const char mark = MatrixMark(results.score.cases[i], results.runs[i][impl], impl);
      // The '|' before this cell is already written. A mark gives " x |" and a dot gives " |", so
      // the column count stays the same in either case.
      out << ' ' << (mark == '.' ? std::string() : std::string(1, mark)) << (mark == '.' ? "|" : " |");
    }
    out << '\n';
  }
}

}  // namespace

}  // namespace locate_score
