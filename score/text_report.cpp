// The text report: summary, wrong cases, survivors, matrix and, asked for, the
// analyses.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "score/report_formats.h"
#include "score/wording.h"

namespace locate_score {

namespace {

// Terminal escape sequences. Paint puts one of them before a text and kReset after it, so a colour
// ends with the text it was meant for.
constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kGreen = "\033[32m";
constexpr std::string_view kDim = "\033[2m";
constexpr std::string_view kReset = "\033[0m";

// Cases listed with their runs not made; the rest are counted.
constexpr std::size_t kNotMadeShown = 10;

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style);
void WriteNotMade(std::ostream& out, const Results& results);
void WriteWrongCases(std::ostream& out, const Results& results);
void WriteSurvivors(std::ostream& out, const Score& score);
void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style);

}  // namespace

void WriteTextReport(std::ostream& out, const Results& results, ReportStyle style) {
  const Score& score = results.score;
  // Perfect takes all three: each faulty implementation exposed, no wrong case and no run missing.
  const bool perfect =
      score.exposedCount == FaultyCount && score.wrongCount == 0 && score.notMadeCount == 0;
  // Runs not made outrank everything else, since the score is then incomplete: red. Otherwise a
  // perfect score is green, and one with survivors or wrong cases is merely bold.
  const std::string_view colour = score.notMadeCount > 0 ? kRed : perfect ? kGreen : kBold;
  out << Paint(SummaryLine(score), colour, style) << '\n';
  if (score.notMadeCount > 0) WriteNotMade(out, results);
  if (score.wrongCount > 0) WriteWrongCases(out, results);
  if (score.exposedCount < FaultyCount) WriteSurvivors(out, score);
  if (!results.cases.empty()) WriteMatrix(out, results, style);
  if (style.analyses) {
    out << "\nanalyses:\n";
    for (const AnalysisLine& line : AnalysisLines(results.cases, score, results.analysis)) {
      out << "  " << line.label << ": " << line.text << '\n';
    }
  }
}

namespace {

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style) {
  // Without colour the text goes out bare, with no reset either, so plain output holds no escape
  // bytes.
  if (!style.colour) return std::string(text);
  return std::string(colour) + std::string(text) + std::string(kReset);
}

void WriteNotMade(std::ostream& out, const Results& results) {
  out << "\nruns not made (" << kIncomplete << "):\n";
  std::size_t listed = 0;
  // results.cases, results.score.cases and results.runs run in parallel: index i is the same case
  // in all three, here and in the functions below.
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const std::string notMade = DescribeNotMade(results.score.cases[i], results.runs[i]);
    if (notMade.empty()) continue;
    // Counting goes on past the limit so that the closing line can tell the rest: with 13 such
    // cases, 10 are listed and "and 3 cases more" follows.
    if (++listed > kNotMadeShown) continue;
    const TestCase& c = results.cases[i];
    out << "  " << c.name << " at " << Place(c) << ": " << notMade << '\n';
  }
  if (listed > kNotMadeShown) out << "  and " << listed - kNotMadeShown << " cases more\n";
}

void WriteWrongCases(std::ostream& out, const Results& results) {
  out << "\nwrong cases (the reference does not give the expected answer):\n";
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (!results.score.cases[i].wrong) continue;
    const TestCase& c = results.cases[i];
    // Run 0 of a case is the reference's; the faulty implementations have the indices from 1 on.
    out << "  " << c.name << " at " << Place(c) << ": expected " << ExpectedAnswer(c)
        << ", the reference said " << DescribeAnswer(results.runs[i][0]) << '\n';
  }
}

void WriteSurvivors(std::ostream& out, const Score& score) {
  out << "\nnot exposed by any case:";
  // Starts at 1 to leave out the reference, which is not there to be exposed.
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (!score.exposed[impl]) out << ' ' << impl;
  }
  out << '\n';
}

void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style) {
  // The least widths are the lengths of the headings "case" and "place", so a column of short
  // entries still fits its heading.
  std::size_t nameWidth = 4;
  std::size_t placeWidth = 5;
  for (const TestCase& c : results.cases) {
    nameWidth = std::max(nameWidth, c.name.size());
    placeWidth = std::max(placeWidth, Place(c).size());
  }
  // Fills with spaces up to the width. The max keeps resize from cutting a text that is longer
  // than the width.
  const auto pad = [](std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
  };

  out << '\n' << MatrixLegend("  ") << "\n\n";
  out << pad("case", nameWidth) << "  " << pad("place", placeWidth);
  // Each column is three characters wide: two spaces and one digit, or one space and two. The
  // marks below, two spaces and one character, so stand under the last digit.
  for (int impl = 1; impl < ImplCount; ++impl) out << (impl < 10 ? "  " : " ") << impl;
  out << '\n';
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& c = results.cases[i];
    out << pad(c.name, nameWidth) << "  " << pad(Place(c), placeWidth);
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const char mark = MatrixMark(results.score.cases[i], results.runs[i][impl], impl);
      const std::string_view colour = mark == '-' ? kRed : mark == '.' ? kDim : kGreen;
      // Only the mark is painted, after the spacing, so the escape bytes do not disturb the
      // alignment.
      out << "  " << Paint(std::string(1, mark), colour, style);
    }
    out << '\n';
  }
}

}  // namespace

}  // namespace locate_score
