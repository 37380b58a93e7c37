// The text report: summary, wrong cases, survivors, matrix and, asked for, the
// analyses.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "score/reports/report_formats.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kGreen = "\033[32m";
constexpr std::string_view kDim = "\033[2m";
constexpr std::string_view kReset = "\033[0m";
constexpr std::size_t kNameColumns = 40;  // of a name in the matrix; a longer one is cut

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style);
void WriteNotMade(std::ostream& out, const Results& results);
std::size_t Columns(std::string_view text);
// Whether `c` continues a UTF-8 character rather than starting one.
constexpr bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }
std::string Cut(const std::string& text, std::size_t columns);
void WriteWrongCases(std::ostream& out, const Results& results);
void WriteSurvivors(std::ostream& out, const Score& score);
void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style);

}  // namespace

void WriteTextReport(std::ostream& out, const Results& results, ReportStyle style) {
  const Score& score = results.score;
  const bool perfect =
      score.exposedCount == FaultyCount && score.wrongCount == 0 && score.notMadeCount == 0;
  const std::string_view colour = score.notMadeCount > 0 ? kRed : perfect ? kGreen : kBold;
  out << Paint(SummaryLine(score), colour, style) << '\n';
  if (score.notMadeCount > 0) WriteNotMade(out, results);
  if (score.wrongCount > 0) WriteWrongCases(out, results);
  if (score.exposedCount < FaultyCount) WriteSurvivors(out, score);
  if (!results.cases.empty()) WriteMatrix(out, results, style);
  if (style.analyses) {
    out << "\nanalyses:\n";
    for (const AnalysisLine& line : AnalysisLines(results.cases, score, results.analysis)) {
      out << "  " << line.label << ": " << EscapeInput(line.text) << '\n';
    }
  }
}

namespace {

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style) {
  if (!style.colour) return std::string(text);
  return std::string(colour) + std::string(text) + std::string(kReset);
}

// The columns `text` takes on a terminal: one a character of its UTF-8.
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// `text` in at most `columns` columns, its end cut and an ellipsis shown.
std::string Cut(const std::string& text, std::size_t columns) {
  if (Columns(text) <= columns) return text;
  std::size_t end = 0;
  for (std::size_t kept = 0; kept < columns - 1; ++kept) {
    do {
      ++end;
    } while (end < text.size() && IsContinuation(text[end]));
  }
  return text.substr(0, end) + "\u2026";
}

void WriteNotMade(std::ostream& out, const Results& results) {
  out << "\nruns not made (" << kIncomplete << "):\n";
  const std::vector<std::size_t>& cases = results.casesNotMade;
  for (std::size_t k = 0; k < std::min(cases.size(), kNotMadeListed); ++k) {
    const TestCase& c = results.cases[cases[k]];
    out << "  " << TerminalCaseAt(c) << ": "
        << DescribeNotMade(results.score.cases[cases[k]], results.runs[cases[k]]) << '\n';
  }
  if (cases.size() > kNotMadeListed) out << "  " << MoreCases(cases.size() - kNotMadeListed) << '\n';
}

void WriteWrongCases(std::ostream& out, const Results& results) {
  out << "\nwrong cases (" << kWrongCase << "):\n";
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) continue;
    const TestCase& c = results.cases[i];
    out << "  " << TerminalCaseAt(c) << ": "
        << WrongCaseWords(c, results.runs[i][0]) << '\n';
  }
}

void WriteSurvivors(std::ostream& out, const Score& score) {
  out << "\nnot exposed by any case:";
  for (const int impl : Surviving(score)) out << ' ' << impl;
  out << '\n';
}

void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style) {
  const auto name = [](const TestCase& c) { return Cut(EscapeInput(c.name), kNameColumns); };
  // The cases of a file follow one another: its name is escaped once.
  std::string file;
  std::string escapedFile;
  const auto place = [&](const TestCase& c) {
    if (c.file != file || escapedFile.empty()) {
      file = c.file;
      escapedFile = EscapeInput(file);
    }
    return escapedFile + ":" + std::to_string(c.line);
  };
  std::size_t nameWidth = 4;
  std::size_t placeWidth = 5;
  for (const TestCase& c : results.cases) {
    nameWidth = std::max(nameWidth, Columns(name(c)));
    placeWidth = std::max(placeWidth, Columns(place(c)));
  }
  const auto pad = [](std::string text, std::size_t width) {
    return text.append(width - std::min(width, Columns(text)), ' ');
  };

  out << '\n' << MatrixLegend("  ") << "\n\n";
  out << pad("case", nameWidth) << "  " << pad("place", placeWidth);
  for (int impl = 1; impl < ImplCount; ++impl) out << (impl < 10 ? "  " : " ") << impl;
  out << '\n';
  // A row is made whole, then written in one go: a stream's every insertion
  // costs more than the row's bytes.
  std::string line;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& c = results.cases[i];
    line = pad(name(c), nameWidth) + "  " + pad(place(c), placeWidth);
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const char mark = MatrixMark(results.score.cases[i], results.runs[i], impl);
      const std::string_view colour = mark == '-' ? kRed : mark == '.' ? kDim : kGreen;
      line += "  ";
      line += style.colour ? Paint(std::string(1, mark), colour, style) : std::string(1, mark);
    }
    line += '\n';
    out << line;
  }
}

}  // namespace

}  // namespace locate_score
