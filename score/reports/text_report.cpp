// The text report: summary, wrong cases, survivors, matrix and, asked for, the
// analyses.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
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
constexpr std::size_t kRowsABlock = 4096;  // of the matrix, made on one thread
constexpr std::size_t kMostBlocks = 16;    // made side by side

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
  if (results.probeExposes.empty()) {
    out << ' ' << kProbesNotRun << '\n';
    return;
  }
  out << '\n';
  for (const int impl : survivors) {
    out << "  " << SurvivorTitle(impl) << '\n';
    const std::vector<ExposingProbe> probes = ProbesExposing(results.probeExposes, impl);
    if (probes.empty()) out << "    " << kNoProbeExposes << '\n';
    for (const ExposingProbe& probe : probes) {
      out << "    " << CaseLineToAdd(impl, probe.region, Probes()[probe.probe].input) << '\n';
    }
  }
}

// The marks of a case's row, implementations 1 to 13, the runs that were not
// made looked up once for the whole row.
std::array<char, ImplCount> RowMarks(const CaseScore& row, const CaseRuns& runs) {
  const std::uint16_t notMade = runs.EndedMask(RunEnd::NotStarted);
  std::array<char, ImplCount> marks{};
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    const bool told =
        row.verdict != CaseVerdict::Wrong && (row.exposes[impl] || (notMade & (1U << impl)) != 0);
    marks[impl] = MatrixMark(row, told ? runs[impl] : RunResult{}, impl);
  }
  return marks;
}

// The digits of `number` in decimal.
std::size_t DigitCount(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

void AppendNumber(std::string& text, std::size_t number) {
  std::array<char, std::numeric_limits<std::size_t>::digits10 + 1> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  text.append(digits.data(), end);
}

void AppendPadding(std::string& text, std::size_t columns, std::size_t width) {
  text.append(width - std::min(width, columns), ' ');
}

void WriteMatrix(std::ostream& out, const Results& results, ReportStyle style) {
  const std::vector<TestCase>& cases = results.cases;
  // Each case's name is escaped and cut once. Most names are short and
  // written as they are, which needs no copy: only the others are kept.
  std::unordered_map<std::size_t, std::string> madeNames;
  const auto name = [&](std::size_t i) -> std::string_view {
    const std::string& given = cases[i].name;
    if (given.size() <= kNameColumns && WrittenAsItIs(given)) return given;
    return madeNames.at(i);
  };
  std::size_t nameWidth = 4;
  std::size_t placeWidth = 5;
  {
    // The cases of a file follow one another: a place is measured, not built.
    const std::string* file = nullptr;
    std::size_t fileColumns = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const TestCase& c = cases[i];
      if (c.name.size() > kNameColumns || !WrittenAsItIs(c.name)) {
        madeNames.emplace(i, Cut(EscapeInput(c.name), kNameColumns));
      }
      nameWidth = std::max(nameWidth, Columns(name(i)));
      if (file == nullptr || c.file != *file) {
        file = &c.file;
        fileColumns = Columns(EscapeInput(c.file));
      }
      placeWidth = std::max(placeWidth, fileColumns + 1 + DigitCount(c.line));
    }
  }

  out << '\n' << MatrixLegend("  ") << "\n\n";
  std::string head = "case";
  AppendPadding(head, head.size(), nameWidth);
  head += "  place";
  AppendPadding(head, 5, placeWidth);
  for (int impl = 1; impl < ImplCount; ++impl) head += (impl < 10 ? "  " : " ") + std::to_string(impl);
  out << head << '\n';

  // The rows from `begin` to `end`, added to `block`.
  const auto appendRows = [&](std::string& block, std::size_t begin, std::size_t end) {
    const std::string* file = nullptr;
    std::string escapedFile;
    std::size_t fileColumns = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const TestCase& c = cases[i];
      if (file == nullptr || c.file != *file) {
        file = &c.file;
        escapedFile = EscapeInput(c.file);
        fileColumns = Columns(escapedFile);
      }
      const std::string_view shown = name(i);
      block += shown;
      AppendPadding(block, Columns(shown), nameWidth);
      block += "  ";
      block += escapedFile;
      block += ':';
      AppendNumber(block, c.line);
      AppendPadding(block, fileColumns + 1 + DigitCount(c.line), placeWidth);
      const std::array<char, ImplCount> marks = RowMarks(results.score.cases[i], results.runs[i]);
      if (style.colour) {
        for (std::size_t impl = 1; impl < ImplCount; ++impl) {
          const char mark = marks[impl];
          block += "  ";
          block += mark == '-' ? kRed : mark == '.' ? kDim : kGreen;
          block += mark;
          block += kReset;
        }
        block += '\n';
      } else {
        std::array<char, 3 * (ImplCount - 1) + 1> tail{};
        for (std::size_t impl = 1; impl < ImplCount; ++impl) {
          tail[3 * impl - 3] = ' ';
          tail[3 * impl - 2] = ' ';
          tail[3 * impl - 1] = marks[impl];
        }
        tail.back() = '\n';
        block.append(tail.data(), tail.size());
      }
    }
  };

  // The rows are made in blocks side by side, a round of blocks at a time,
  // and written in order: a stream's every insertion costs more than a row's
  // bytes, and a round holds a few MiB whatever the number of cases.
  const std::size_t blockCount = std::min<std::size_t>(Cores(), kMostBlocks);
  std::vector<std::string> blocks(blockCount);
  for (std::size_t round = 0; round < cases.size(); round += blockCount * kRowsABlock) {
    const auto rowsOf = [&](std::size_t k) {
      const std::size_t begin = std::min(cases.size(), round + k * kRowsABlock);
      appendRows(blocks[k], begin, std::min(cases.size(), begin + kRowsABlock));
    };
    const std::size_t inRound = std::min(blockCount, (cases.size() - round + kRowsABlock - 1) / kRowsABlock);
    RunSideBySide(inRound, inRound, rowsOf);
    for (std::string& block : blocks) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
}

}  // namespace

}  // namespace locate_score
