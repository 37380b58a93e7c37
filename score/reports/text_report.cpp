// The text report: summary, wrong cases, survivors, matrix and, asked for, the
// analyses.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kGreen = "\033[32m";
constexpr std::string_view kDim = "\033[2m";
constexpr std::string_view kReset = "\033[0m";
constexpr std::size_t kNameColumns = 40;  // of a name in the matrix; a longer one is cut
constexpr std::size_t kRowsABlock = 2048;  // of the matrix, made on one thread
constexpr std::size_t kMostBlocks = 32;    // held at once, made or being made

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style);
void WriteNotMade(std::ostream& out, const Results& results);
std::size_t Columns(std::string_view text);
// Whether `c` continues a UTF-8 character rather than starting one.
constexpr bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }
std::string Cut(std::string text, std::size_t columns);
void WriteWrongCases(std::ostream& out, const Results& results);
void WriteSurvivors(std::ostream& out, const Score& score);
void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style);
void WriteRegions(std::ostream& out, const Results& results);
void WriteNextSteps(std::ostream& out, const Results& results);

}  // namespace

void WriteTextReport(std::ostream& out, const Results& results, ReportStyle style) {
  const Score& score = results.score;
  const bool perfect = score.exposedCount == FaultyCount && score.wrongCount == 0 && IsComplete(score);
  const std::string_view colour = !IsComplete(score) ? kRed : perfect ? kGreen : kBold;
  out << Paint(SummaryLine(score), colour, style) << '\n';
  for (const std::string& line : ProgramRunsLines(results.program, results.cases)) out << line << '\n';
  if (score.notMadeCount > 0) WriteNotMade(out, results);
  if (score.wrongCount > 0) WriteWrongCases(out, results);
  if (score.exposedCount < FaultyCount) WriteSurvivors(out, score);
  if (!results.cases.empty()) WriteMatrix(out, results, style);
  if (score.exposedCount < FaultyCount) WriteNextSteps(out, results);
  if (style.analyses) {
    out << "\nanalyses:\n";
    for (const AnalysisLine& line : AnalysisLines(results.cases, score, results.analysis)) {
      out << "  " << line.label << ": " << EscapeInput(line.text) << '\n';
    }
    WriteRegions(out, results);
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
std::string Cut(std::string text, std::size_t columns) {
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

// The map of regions as a table, then for each survivor a line of each region
// that would expose it.
void WriteRegions(std::ostream& out, const Results& results) {
  constexpr std::size_t kRegionWidth = 21;
  constexpr std::size_t kCountWidth = 7;
  const auto blanks = [](std::string_view text, std::size_t width) {
    return std::string(width - std::min(width, text.size()), ' ');
  };
  const auto row = [&](std::string_view region, std::string_view cases, std::string_view wrong,
                       std::string_view exposes) {
    out << "  " << region << blanks(region, kRegionWidth) << blanks(cases, kCountWidth) << cases
        << blanks(wrong, kCountWidth) << wrong << "  " << exposes << '\n';
  };
  out << "\nregions:\n";
  row(kRegionColumns[0], kRegionColumns[1], kRegionColumns[2], kRegionColumns[3]);
  for (const RegionRow& region : results.regions) {
    row(RegionName(region.region), std::to_string(region.cases), std::to_string(region.wrong),
        ImplementationsCell(region.exposes));
  }
  const std::vector<int> survivors = Surviving(results.score);
  if (survivors.empty()) return;
  out << '\n' << kWouldExposeTitle << ':';
  if (results.probes.exposes.empty()) {
    out << ' ' << kProbesNotRun << '\n';
    return;
  }
  out << '\n';
  for (const int impl : survivors) {
    out << "  " << SurvivorTitle(impl) << '\n';
    const std::vector<ExposingProbe> probes = ProbesExposing(results.probes.exposes, impl);
    if (probes.empty()) out << "    " << NoProbeExposesWords(results.unknownToProbes, impl) << '\n';
    for (const ExposingProbe& probe : probes) {
      out << "    " << CaseLineToAdd(impl, probe.region, Probes()[probe.probe].input) << '\n';
    }
  }
}

// Whether a shell reads `c` as itself wherever it stands in a word.
bool ShellPlain(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("%+,-./:=@_").find(c) != std::string_view::npos;
}

// `name` as a shell reads it back, escaped as the report shows names, and in
// single quotes when a shell would take any of its characters for more.
std::string ShellWord(std::string_view name) {
  std::string word = EscapeInput(name);
  if (!word.empty() && std::all_of(word.begin(), word.end(), ShellPlain)) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The line after the matrix while an implementation survives: what shows what
// would expose it, and the command that adds cases which do to the case files
// scored, appended to the last; FILE stands for standard input.
void WriteNextSteps(std::ostream& out, const Results& results) {
  std::string files;
  std::string last = "FILE";
  for (const FileCases& file : results.caseFiles) {
    const std::string& name = results.cases[file.front()].File();
    if (name == kStandardInputFile) continue;
    last = ShellWord(name);
    files += (files.empty() ? "" : " ") + last;
  }
  if (files.empty()) files = last;
  out << "\nnext: -v shows what would expose the survivors; locate-score suggest " << files << " >> " << last
      << " adds cases that do\n";
}

// The digits of `number` in decimal.
std::size_t DigitCount(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

void AppendPadding(std::string& text, std::size_t columns, std::size_t width) {
  text.append(width - std::min(width, columns), ' ');
}

// The blanks after text of `columns` in a column `width` wide.
std::size_t Padding(std::size_t columns, std::size_t width) { return width - std::min(width, columns); }

// A name as the matrix shows it, escaped and cut, and the columns it takes.
struct MadeName {
  std::string text;
  std::size_t columns = 0;
};

// The name a row shows, given or made, and the columns it takes.
struct ShownText {
  std::string_view text;
  std::size_t columns = 0;
};

// What the matrix shows of each case's name and how wide its first two columns
// are. Each name is escaped and cut once; most are short and shown as they
// are, which needs no copy, so only the others are kept.
struct MatrixColumns {
  std::unordered_map<std::size_t, MadeName> madeNames;
  std::size_t nameWidth = 4;
  std::size_t placeWidth = 5;
};

bool ShownAsGiven(std::string_view name) { return name.size() <= kNameColumns && WrittenAsItIs(name); }

// A name shown as given is printable ASCII: a byte a column. A made name is
// kept in `lineName` while the row is laid out.
ShownText ShownName(const TestCase& c, const MatrixColumns& columns, std::size_t i, std::string& lineName) {
  if (!columns.madeNames.empty()) {
    if (const auto escaped = columns.madeNames.find(i); escaped != columns.madeNames.end()) {
      return {escaped->second.text, escaped->second.columns};
    }
  }
  const std::string_view name = c.NameIn(lineName);
  return {name, name.size()};
}

// The columns of the cases from `first` to `last`. The cases of a file follow
// one another: a place is measured, not built.
MatrixColumns MeasureBlock(const std::vector<TestCase>& cases, std::size_t first, std::size_t last) {
  MatrixColumns columns;
  const std::string* file = nullptr;
  std::size_t fileColumns = 0;
  std::string lineName;
  for (std::size_t i = first; i < last; ++i) {
    const TestCase& c = cases[i];
    const std::string_view name = c.NameIn(lineName);
    if (ShownAsGiven(name)) {
      columns.nameWidth = std::max(columns.nameWidth, name.size());
    } else {
      MadeName escaped{Cut(EscapeInput(name), kNameColumns)};
      escaped.columns = Columns(escaped.text);
      columns.nameWidth = std::max(columns.nameWidth, escaped.columns);
      columns.madeNames.emplace(i, std::move(escaped));
    }
    if (file == nullptr || c.File() != *file) {
      file = &c.File();
      fileColumns = Columns(EscapeInput(c.File()));
    }
    columns.placeWidth = std::max(columns.placeWidth, fileColumns + 1 + DigitCount(c.Line()));
  }
  return columns;
}

// The blocks of cases are measured side by side and their columns joined.
MatrixColumns MeasureColumns(const std::vector<TestCase>& cases) {
  constexpr std::size_t kCasesABlock = std::size_t{1} << 16;
  std::vector<MatrixColumns> blocks(BlockCount(cases.size(), kCasesABlock));
  RunBlocksSideBySide(cases.size(), kCasesABlock, [&](std::size_t k, std::size_t first, std::size_t last) {
    blocks[k] = MeasureBlock(cases, first, last);
  });
  MatrixColumns columns;
  for (MatrixColumns& block : blocks) {
    columns.nameWidth = std::max(columns.nameWidth, block.nameWidth);
    columns.placeWidth = std::max(columns.placeWidth, block.placeWidth);
    columns.madeNames.merge(block.madeNames);
  }
  return columns;
}

void WriteMatrixHead(std::ostream& out, const MatrixColumns& columns) {
  std::string head = "case";
  AppendPadding(head, head.size(), columns.nameWidth);
  head += "  place";
  AppendPadding(head, 5, columns.placeWidth);
  for (int impl = 1; impl < ImplCount; ++impl) head += (impl < 10 ? "  " : " ") + std::to_string(impl);
  out << head << '\n';
}

void AppendColouredMarks(std::string& text, const std::array<char, ImplCount>& marks) {
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    const char mark = marks[impl];
    text += "  ";
    text += mark == '-' ? kRed : mark == '.' ? kDim : kGreen;
    text += mark;
    text += kReset;
  }
  text += '\n';
}

// The bytes of a row's plain marks, each after two blanks, and its line end.
constexpr std::size_t kPlainMarksBytes = 3 * (ImplCount - 1) + 1;

// Writes the plain marks into the row's last kPlainMarksBytes, blanks already.
void PutPlainMarks(char* at, const std::array<char, ImplCount>& marks) {
  for (std::size_t impl = 1; impl < ImplCount; ++impl) at[3 * impl - 1] = marks[impl];
  at[kPlainMarksBytes - 1] = '\n';
}

// The file of the cases last met, as the place column shows it.
struct ShownFile {
  const std::string* file = nullptr;
  std::string escaped;
  std::size_t columns = 0;
};

// The rows of the cases from `first` to `last`, added to `text`: a row's
// bytes are added as blanks at once and its words copied into them.
void AppendRows(std::string& text, const Results& results, const MatrixColumns& columns, ReportStyle style,
                std::size_t first, std::size_t last) {
  ShownFile shownFile;
  std::string lineName;
  for (std::size_t i = first; i < last; ++i) {
    const TestCase& c = results.cases[i];
    if (shownFile.file == nullptr || c.File() != *shownFile.file) {
      shownFile.file = &c.File();
      shownFile.escaped = EscapeInput(c.File());
      shownFile.columns = Columns(shownFile.escaped);
    }
    const ShownText shown = ShownName(c, columns, i, lineName);
    const std::size_t digits = DigitCount(c.Line());
    const std::size_t placeAt = shown.text.size() + Padding(shown.columns, columns.nameWidth) + 2;
    const std::size_t marksAt = placeAt + shownFile.escaped.size() + 1 + digits +
                                Padding(shownFile.columns + 1 + digits, columns.placeWidth);
    const std::size_t rowAt = text.size();
    text.append(marksAt + (style.colour ? 0 : kPlainMarksBytes), ' ');
    char* row = text.data() + rowAt;
    std::copy(shown.text.begin(), shown.text.end(), row);
    char* place = std::copy(shownFile.escaped.begin(), shownFile.escaped.end(), row + placeAt);
    *place = ':';
    std::to_chars(place + 1, place + 1 + digits, c.Line());
    const std::array<char, ImplCount> marks = MatrixMarks(results.score.cases[i], results.runs[i]);
    if (style.colour) {
      AppendColouredMarks(text, marks);
    } else {
      PutPlainMarks(row + marksAt, marks);
    }
  }
}

// The rows are made in blocks and written a block at a time: a stream's every
// insertion costs more than a row's bytes.
void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style) {
  const MatrixColumns columns = MeasureColumns(results.cases);
  out << '\n' << MatrixLegend("  ") << "\n\n";
  WriteMatrixHead(out, columns);
  WriteBlocksSideBySide(out, results.cases.size(), kRowsABlock, kMostBlocks,
                        [&](std::string& text, std::size_t first, std::size_t last) {
                          AppendRows(text, results, columns, style, first, last);
                        });
}

}  // namespace

}  // namespace locate_score
