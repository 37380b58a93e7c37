// The Markdown report: tables that a CI job summary renders, kept within the
// size a summary may have; with --each, the rows and the class.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <numeric>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/reports/class_words.h"
#include "score/reports/report_formats.h"
#include "score/reports/report_limits.h"
#include "score/reports/rows.h"
#include "score/reports/wording.h"
#include "score/scoring/class_figures.h"

namespace locate_score {

namespace {

// The most an analysis line keeps of its list in a report cut to the budget.
constexpr std::size_t kAnalysisCap = 4'000;

// The report in pieces: each row and item a line, with its line end.
struct Pieces {
  std::string head;                      // title and figures
  std::vector<std::string> wrongRows;    // one a wrong case
  std::size_t matrixBytes = 0;           // of the rows of every case, made again to be written
  std::vector<std::string> analyses;     // one an analysis
  std::string regions;                   // the map and what would expose each survivor
};

// Text safe in a table cell: Markdown's marks escaped, line breaks as blanks.
std::string Cell(std::string_view text);
Pieces Split(const Results& results);
std::string Figures(const Score& score);
std::string NotMade(const Results& results);
std::string WrongRow(const Results& results, std::size_t index);
std::string MatrixRow(const Results& results, std::size_t index);
std::string Regions(const Results& results);
// The report whole, or, over the budget, with the matrix cut to the cases
// that expose something or are wrong, then to the rows that fit.
// The map as a table, then for each survivor a line to add of each region
// that would expose it, as code, to be copied as it is.
std::string Regions(const Results& results) {
  std::string text = "\n#### Regions\n\n|";
  for (const std::string_view column : kRegionColumns) text.append(" ").append(column).append(" |");
  text += "\n|---|---:|---:|---|\n";
  for (const RegionRow& row : results.regions) {
    text += "| " + std::string(RegionName(row.region)) + " | " + std::to_string(row.cases) + " | " +
            std::to_string(row.wrong) + " | " + ImplementationsCell(row.exposes) + " |\n";
  }
  const std::vector<int> survivors = Surviving(results.score);
  if (survivors.empty()) return text;
  std::string title(kWouldExposeTitle);
  title.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(title.front())));
  text += "\n#### " + title + "\n\n";
  if (results.probes.exposes.empty()) return text + Cell(kProbesNotRun) + ".\n";
  for (const int impl : survivors) {
    text += "- " + Cell(SurvivorTitle(impl)) + '\n';
    const std::vector<ExposingProbe> probes = ProbesExposing(results.probes.exposes, impl);
    if (probes.empty()) text += "  - " + Cell(NoProbeExposesWords(results.unknownToProbes, impl)) + '\n';
    for (const ExposingProbe& probe : probes) {
      text += "  - `" + CaseLineToAdd(impl, probe.region, Probes()[probe.probe].input) + "`\n";
    }
  }
  return text;
}

void WriteWithin(std::ostream& out, const Results& results, Pieces pieces);
void WriteWrongCases(std::ostream& out, const std::vector<std::string>& rows, std::size_t leftOut);
// The title and columns of the wrong cases, and what their rows leave out.
constexpr std::string_view kWrongCasesHeading =
    "\n#### Wrong cases\n\n| case | place | expected | the reference said |\n|---|---|---|---|\n";
std::string WrongCasesLeftOut(std::size_t leftOut);
// The matrix with the rows of the cases `shown` says.
void WriteMatrix(std::ostream& out, const Results& results, const std::vector<bool>& shown,
                 std::size_t quiet, std::size_t pastLimit);
// The matrix's title, legend, rows left out and columns.
std::string MatrixHeading(std::size_t quiet, std::size_t pastLimit);
constexpr std::string_view kAnalysesHeading = "\n#### Analyses\n\n";
void WriteAnalyses(std::ostream& out, const std::vector<std::string>& items);
std::size_t Size(const std::vector<std::string>& lines);
std::string RowsHeading();
std::string RowLine(const FileResults& file);
std::string RowsLeftOut(std::size_t leftOut);
std::string ClassBlock(std::span<const FileResults> files);

}  // namespace

void WriteMarkdownReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  Pieces pieces = Split(results);
  const std::size_t headings = (pieces.wrongRows.empty() ? 0 : kWrongCasesHeading.size()) +
                               MatrixHeading(0, 0).size() + kAnalysesHeading.size();
  const std::size_t whole = pieces.head.size() + Size(pieces.wrongRows) + pieces.matrixBytes +
                            Size(pieces.analyses) + pieces.regions.size() + headings;
  if (whole <= kSummaryBudget) {
    out << pieces.head;
    if (!pieces.wrongRows.empty()) WriteWrongCases(out, pieces.wrongRows, 0);
    if (!results.cases.empty()) WriteMatrix(out, results, std::vector<bool>(results.cases.size(), true), 0, 0);
    WriteAnalyses(out, pieces.analyses);
    out << pieces.regions;
    return;
  }
  WriteWithin(out, results, std::move(pieces));
}

// The rows that fit in the budget beside the heading and the class block, in
// order; those past it counted.
void WriteMarkdownRows(std::ostream& out, std::span<const FileResults> files, ReportStyle /*style*/) {
  const std::string head = "### locate-score: " + Cell(EachSummaryLine(files)) + "\n\n" + RowsHeading();
  const std::string block = ClassBlock(files);
  std::size_t room = kSummaryBudget - std::min(kSummaryBudget, head.size() + block.size() +
                                                                   RowsLeftOut(files.size()).size());
  out << head;
  std::size_t written = 0;
  for (; written < files.size(); ++written) {
    const std::string line = RowLine(files[written]);
    if (line.size() > room) break;
    room -= line.size();
    out << line;
  }
  out << RowsLeftOut(files.size() - written) << block;
}

namespace {

std::string Cell(std::string_view text) {
  constexpr std::string_view kMarks = "\\`*_[]<>|~#";
  std::string cell;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      cell += ' ';
      continue;
    }
    if (kMarks.find(c) != std::string_view::npos) cell += '\\';
    cell += c;
  }
  return cell;
}

Pieces Split(const Results& results) {
  Pieces pieces;
  pieces.head = "### locate-score: " + Cell(SummaryLine(results.score)) + "\n\n";
  for (const std::string& line : ProgramRunsLines(results.program, results.cases)) pieces.head += Cell(line) + "\n\n";
  pieces.head += Figures(results.score) + NotMade(results);
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (results.score.cases[i].verdict == CaseVerdict::Wrong) pieces.wrongRows.push_back(WrongRow(results, i));
    pieces.matrixBytes += MatrixRow(results, i).size();
  }
  for (const AnalysisLine& line : AnalysisLines(results.cases, results.score, results.analysis)) {
    pieces.analyses.push_back("- **" + Cell(line.label) + ":** " + Cell(line.text) + '\n');
  }
  pieces.regions = Regions(results);
  return pieces;
}

std::string Figures(const Score& score) {
  std::string surviving;
  for (const int impl : Surviving(score)) surviving += (surviving.empty() ? "" : ", ") + std::to_string(impl);
  std::ostringstream figures;
  figures << "| cases | valid | wrong | exposed | not exposed |\n"
             "|---:|---:|---:|---:|---|\n"
          << "| " << score.cases.size() << " | " << ValidCount(score) << " | "
          << score.wrongCount << " | " << score.exposedCount << " of " << FaultyCount << " | "
          << (surviving.empty() ? "none" : surviving) << " |\n";
  return figures.str();
}

// The cases with runs not made, the first kNotMadeListed of them; nothing for
// a complete score.
std::string NotMade(const Results& results) {
  if (results.score.notMadeCount == 0) return {};
  std::string table = "\n#### Runs not made\n\n**" + Cell(kIncomplete) +
                      ".**\n\n| case | place | not made |\n|---|---|---|\n";
  const std::vector<std::size_t>& cases = results.casesNotMade;
  for (std::size_t k = 0; k < std::min(cases.size(), kNotMadeListed); ++k) {
    const TestCase& c = results.cases[cases[k]];
    table += "| " + Cell(c.Name()) + " | " + Cell(Place(c)) + " | " +
             Cell(DescribeNotMade(results.score.cases[cases[k]], results.runs[cases[k]])) + " |\n";
  }
  if (cases.size() > kNotMadeListed) {
    table.append("\n").append(MoreCases(cases.size() - kNotMadeListed)).append(".\n");
  }
  return table;
}

std::string WrongRow(const Results& results, std::size_t index) {
  const TestCase& c = results.cases[index];
  return "| " + Cell(c.Name()) + " | " + Cell(Place(c)) + " | " + std::string(ExpectedAnswer(c)) +
         " | " + Cell(DescribeAnswer(results.runs[index][0])) + " |\n";
}

// A blank cell where the case does not expose the implementation.
std::string MatrixRow(const Results& results, std::size_t index) {
  std::string row = "| " + Cell(results.cases[index].Name()) + " | " + Cell(Place(results.cases[index])) + " |";
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    const char mark = MatrixMark(results.score.cases[index], results.runs[index], impl);
    row += mark == '.' ? std::string(" |") : std::string{' ', mark, ' ', '|'};
  }
  return row + '\n';
}

void WriteWithin(std::ostream& out, const Results& results, Pieces pieces) {
  for (std::string& item : pieces.analyses) {
    if (item.size() > kAnalysisCap) item = item.substr(0, kAnalysisCap) + " … (cut; the JSON report has it whole)\n";
  }
  // The headings counted at their longest: no count they say exceeds the cases'.
  const std::size_t cases = results.cases.size();
  const std::size_t wrongHeading =
      pieces.wrongRows.empty() ? 0 : kWrongCasesHeading.size() + WrongCasesLeftOut(pieces.wrongRows.size()).size();
  const std::size_t fixed = pieces.head.size() + Size(pieces.analyses) + pieces.regions.size() + wrongHeading +
                            MatrixHeading(cases, cases).size() + kAnalysesHeading.size();
  std::size_t room = kSummaryBudget - std::min(kSummaryBudget, fixed);
  // Wrong cases take at most half of what is left, the matrix the rest.
  std::vector<std::string> wrong;
  std::size_t wrongRoom = room / 2;
  for (std::string& row : pieces.wrongRows) {
    if (row.size() > wrongRoom) break;
    wrongRoom -= row.size();
    room -= row.size();
    wrong.push_back(std::move(row));
  }
  std::vector<bool> shown(results.cases.size(), false);
  std::size_t quiet = 0;
  std::size_t pastLimit = 0;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const CaseScore& row = results.score.cases[i];
    if (row.verdict != CaseVerdict::Wrong && MaskOf(row) == 0) {
      ++quiet;
      continue;
    }
    const std::size_t size = MatrixRow(results, i).size();
    if (pastLimit > 0 || size > room) {
      ++pastLimit;
    } else {
      room -= size;
      shown[i] = true;
    }
  }
  out << pieces.head;
  if (!pieces.wrongRows.empty()) WriteWrongCases(out, wrong, pieces.wrongRows.size() - wrong.size());
  WriteMatrix(out, results, shown, quiet, pastLimit);
  WriteAnalyses(out, pieces.analyses);
  out << pieces.regions;
}

void WriteWrongCases(std::ostream& out, const std::vector<std::string>& rows, std::size_t leftOut) {
  out << kWrongCasesHeading;
  for (const std::string& row : rows) out << row;
  out << WrongCasesLeftOut(leftOut);
}

std::string WrongCasesLeftOut(std::size_t leftOut) {
  if (leftOut == 0) return {};
  std::string text(1, '\n');
  text.append(std::to_string(leftOut)).append(leftOut == 1 ? " more wrong case" : " more wrong cases");
  return text.append(" left out to keep within the summary's size limit; the JSON report lists them all.\n");
}

void WriteMatrix(std::ostream& out, const Results& results, const std::vector<bool>& shown,
                 std::size_t quiet, std::size_t pastLimit) {
  out << MatrixHeading(quiet, pastLimit);
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (shown[i]) out << MatrixRow(results, i);
  }
}

std::string MatrixHeading(std::size_t quiet, std::size_t pastLimit) {
  std::string heading = "\n#### Matrix\n\n" + MatrixLegend(", ") + "\n\n";
  if (quiet + pastLimit > 0) {
    heading += std::to_string(quiet + pastLimit) + " rows left out to keep within the summary's size limit (" +
               std::to_string(quiet) + " of cases that expose nothing, " + std::to_string(pastLimit) +
               " past the limit); the JSON report has every row.\n\n";
  }
  heading += "| case | place |";
  for (int impl = 1; impl < ImplCount; ++impl) heading += ' ' + std::to_string(impl) + " |";
  heading += "\n|---|---|";
  for (int impl = 1; impl < ImplCount; ++impl) heading += ":-:|";
  return heading + '\n';
}

void WriteAnalyses(std::ostream& out, const std::vector<std::string>& items) {
  out << kAnalysesHeading;
  for (const std::string& item : items) out << item;
}

std::size_t Size(const std::vector<std::string>& lines) {
  return std::accumulate(lines.begin(), lines.end(), std::size_t{0},
                         [](std::size_t total, const std::string& line) { return total + line.size(); });
}

// The columns of the rows, the counts aligned to the right; as in the text
// table, the student's is left out, each file's name ending with it.
std::string RowsHeading() {
  std::string names = "|";
  std::string rule = "|";
  for (std::size_t column = 0; column < kRowColumns.size(); ++column) {
    if (column == kStudentColumn) continue;
    names += ' ' + ColumnHeading(column) + " |";
    rule += IsCountColumn(column) ? "---:|" : "---|";
  }
  return names + '\n' + rule + '\n';
}

std::string RowLine(const FileResults& file) {
  std::string line = "|";
  const auto cells = RowCells(file);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (column != kStudentColumn) line += ' ' + Cell(cells[column]) + " |";
  }
  return line + '\n';
}

std::string RowsLeftOut(std::size_t leftOut) {
  if (leftOut == 0) return {};
  std::string text(1, '\n');
  text.append(std::to_string(leftOut)).append(leftOut == 1 ? " more row" : " more rows");
  return text.append(" left out to keep within the summary's size limit; the JSON report has every row.\n");
}

// The class's title, its implementations as a list and its two lines;
// nothing when no row is scored.
std::string ClassBlock(std::span<const FileResults> files) {
  const ClassFigures figures = ClassFiguresOf(files);
  if (figures.scored == 0) return {};
  const ClassWords words = ClassWordsOf(figures);
  std::string block = "\n#### " + Cell(words.title) + "\n\n";
  for (const std::string& line : words.implementations) block += "- " + Cell(line) + '\n';
  return block + '\n' + Cell(words.untested) + "\n\n" + Cell(words.spread) + '\n';
}

}  // namespace

}  // namespace locate_score
