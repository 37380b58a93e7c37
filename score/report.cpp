// Writing the text report.
#include "score/report.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Writes the text report and supplies wording that other formats can share: the summary line, the
// analyses, the matrix marks and a run's answer. WriteTextReport goes from summary to wrong cases,
// survivors, matrix and analyses, leaving out sections that have nothing to show. No state is kept
// between calls. The helpers rely on cases[i], runs[i] and score.cases[i] being about the same
// case, and on index 0 of a case's runs being the reference.
constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kGreen = "\033[32m";
constexpr std::string_view kDim = "\033[2m";
// Ends every attribute at once, so one code closes bold, dim and the colours alike.
constexpr std::string_view kReset = "\033[0m";
// A longer output shows this many bytes, followed by its full size.
constexpr std::size_t kShownOutput = 40;  // bytes of an odd output quoted in full
constexpr std::size_t kNameColumns = 40;  // of a name in the matrix; a longer one is cut

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style);
std::string Place(const TestCase& testCase);
std::size_t Columns(std::string_view text);
// Whether `c` continues a UTF-8 character rather than starting one.
constexpr bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }
std::string Cut(const std::string& text, std::size_t columns);
void WriteWrongCases(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score);
void WriteSurvivors(std::ostream& out, const Score& score);
void WriteMatrix(std::ostream& out, std::span<const TestCase> cases,
                 std::span<const CaseRuns> runs, const Score& score, ReportStyle style);

}  // namespace

// The count includes wrong cases, and one case is written as "1 case, ".
std::string SummaryLine(const Score& score) {
  const std::size_t count = score.cases.size();
  return "exposed " + std::to_string(score.exposedCount) + " of " + std::to_string(FaultyCount) +
         " faulty implementations · " + std::to_string(count) + (count == 1 ? " case, " : " cases, ") +
         std::to_string(score.wrongCount) + " wrong";
}

void WriteTextReport(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score, ReportStyle style) {
  // Green needs both conditions: 13 of 13 exposed with one wrong case is still printed in bold.
  const bool perfect = score.exposedCount == FaultyCount && score.wrongCount == 0;
  out << Paint(SummaryLine(score), perfect ? kGreen : kBold, style) << '\n';
  if (score.wrongCount > 0) WriteWrongCases(out, cases, runs, score);
  // The list of survivors would be empty if all were exposed, so the section is skipped then.
  if (score.exposedCount < FaultyCount) WriteSurvivors(out, score);
  if (!cases.empty()) WriteMatrix(out, cases, runs, score, style);
  if (style.analyses) {
    out << "\nanalyses:\n";
    // The analysis is computed here, from the score, so a run without -v does not pay for it.
    for (const AnalysisLine& line : AnalysisLines(cases, score, Analyse(score))) {
      // AnalysisLines returns names as they are, which leaves escaping to each format; this is
      // where control bytes are made visible for a terminal.
      out << "  " << line.label << ": " << EscapeInput(line.text) << '\n';
    }
  }
}

// The indices in `analysis` must come from the same run as `cases`, since they are used to look up
// names without a range check.
std::vector<AnalysisLine> AnalysisLines(std::span<const TestCase> cases, const Score& score,
                                        const Analysis& analysis) {
  // Joins descriptions with a separator between them and turns an empty list into "none", so that
  // no analysis line is left without text.
  const auto list = [](const auto& items, const auto& describe, std::string_view separator) {
    std::string text;
    for (const auto& item : items) {
      if (!text.empty()) text += separator;
      text += describe(item);
    }
    return text.empty() ? std::string("none") : text;
  };
  const auto name = [&](std::size_t index) { return cases[index].name; };
  const auto numbers = [](const std::vector<int>& impls, std::string_view separator) {
    std::string text;
    for (const int impl : impls) text += (text.empty() ? "" : std::string(separator)) + std::to_string(impl);
    return text;
  };

  const std::size_t valid = score.cases.size() - score.wrongCount;
  std::string smallest = list(analysis.smallestSet, name, ", ");
  // The count is put in front only for a set that has members; otherwise the text stays a plain
  // "none".
  if (!analysis.smallestSet.empty()) {
    smallest = std::to_string(analysis.smallestSet.size()) + " of " + std::to_string(valid) +
               " valid cases: " + smallest;
  }
  // The last entry nests two joins: the groups {1, 2} and {5, 6} become "1 and 2; 5 and 6".
  return {
      {"cases that expose nothing", list(analysis.exposingNothing, name, ", ")},
      {"redundant cases", list(analysis.redundant,
                         [&](const RedundantCase& r) {
                           return name(r.index) + " (within " + name(r.within) + ")";
                         },
                         ", ")},
      {"only case to expose", list(analysis.onlyExposers,
                             [&](const OnlyExposer& e) {
                               return name(e.index) + " (of " + numbers(e.implementations, ", ") + ")";
                             },
                             ", ")},
      {"smallest set", smallest},
      {"implementations exposed by the same cases",
       list(analysis.sameCases, [&](const std::vector<int>& group) { return numbers(group, " and "); },
            "; ")},
  };
}

// The order of the tests matters. A wrong case is marked '-' whatever the run did, and how the run
// ended is looked at only once it is known to expose the implementation.
char MatrixMark(const CaseScore& row, const RunResult& run, std::size_t impl) {
  if (row.wrong) return '-';
  if (!row.exposes[impl]) return '.';
  // There is no default label, so a compiler can warn when a new RunEnd value lacks a mark.
  switch (run.end) {
    // An exposing run that exited with 0 must have been caught by its answer; any other exit
    // status is shown as 'E', whatever was printed.
    case RunEnd::Exited: return run.code == 0 ? 'x' : 'E';
    case RunEnd::Signalled: return 'C';
    case RunEnd::TimedOut: return 'T';
    case RunEnd::OutputCapped: return 'O';
    case RunEnd::NotStarted: return 'N';
  }
  return '?';  // not reached: every end is named above
}

std::string DescribeAnswer(const RunResult& run) {
  std::string answer;
  const std::string& output = run.output;
  // Plain means 1 to 40 bytes of capital letters and hyphens, which is shown without quotes. A
  // lower-case letter or a trailing line end is enough to have the output quoted, so the
  // difference can be seen.
  const bool plain = !output.empty() && output.size() <= kShownOutput &&
                     std::all_of(output.begin(), output.end(),
                                 [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; });
  if (output.empty()) {
    answer = "nothing";
  } else if (plain) {
    answer = output;
  } else {
    answer = "\"";
    for (std::size_t i = 0; i < std::min(output.size(), kShownOutput); ++i) {
      // Char may be signed. Without the cast, byte 0xC3 would be negative, and %02X would print it
      // as FFFFFFC3 and overrun the intended two digits.
      const auto byte = static_cast<unsigned char>(output[i]);
      if (byte == '\n') {
        answer += "\\n";
      } else if (byte == '"' || byte == '\\') {
        // Escaping quotes and backslashes keeps the closing quote and the escapes written here
        // unambiguous.
        answer += '\\';
        answer += output[i];
      } else if (byte < 0x20 || byte >= 0x7f) {
        // Room for a backslash, the x, two digits and the terminating zero. Bytes from 0x7f up are
        // escaped one by one, so stopping at byte 40 cannot leave half a UTF-8 character.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        answer += hex;
      } else {
        answer += output[i];
      }
    }
    answer += '"';
    // An output of 100 bytes ends in "... (100 bytes)" after its first 40.
    if (output.size() > kShownOutput) answer += "... (" + std::to_string(output.size()) + " bytes)";
  }
  const std::string end = DescribeEnd(run);
  // An empty description of the end adds nothing, not even the comma.
  return end.empty() ? answer : answer + ", " + end;
}

namespace {

// The codes add bytes that take no columns, so text should be padded before it is painted, not
// after.
std::string Paint(std::string_view text, std::string_view colour, ReportStyle style) {
  if (!style.colour) return std::string(text);
  return std::string(colour) + std::string(text) + std::string(kReset);
}

// The file and line, the file's control bytes escaped as a case file writes
// them, so that no name can move a terminal's cursor.
std::string Place(const TestCase& testCase) {
  return EscapeInput(testCase.file) + ":" + std::to_string(testCase.line);
}

// The columns `text` takes on a terminal: one a character of its UTF-8.
std::size_t Columns(std::string_view text) {
  // Counts the bytes that start a character: 0xC3 0xA9 is one column, because 0xA9 is a
  // continuation byte.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// `text` in at most `columns` columns, its end cut and an ellipsis shown.
std::string Cut(const std::string& text, std::size_t columns) {
  if (Columns(text) <= columns) return text;
  std::size_t end = 0;
  // One column is kept for the ellipsis, so a 45-column name keeps 39 characters. `columns` must
  // be at least 1, as the subtraction is unsigned. The early return ensures that the text has more
  // characters than are kept.
  for (std::size_t kept = 0; kept < columns - 1; ++kept) {
    // Steps over one whole character, its first byte and then its continuation bytes, so the cut
    // never falls inside one.
    do {
      ++end;
    } while (end < text.size() && IsContinuation(text[end]));
  }
  return text.substr(0, end) + "\u2026";
}

void WriteWrongCases(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score) {
  out << "\nwrong cases (the reference does not give the expected answer):\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (!score.cases[i].wrong) continue;
    const TestCase& c = cases[i];
    out << "  " << EscapeInput(c.name) << " at " << Place(c) << ": "
        << (c.input.empty() ? "no input" : "input " + EscapeInput(c.input)) << ", expected "
        << (c.expected.empty() ? "nothing" : c.expected) << ", the reference said "
        << DescribeAnswer(runs[i][0]) << '\n';
  }
}

void WriteSurvivors(std::ostream& out, const Score& score) {
  out << "\nnot exposed by any case:";
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    if (!score.exposed[impl]) out << ' ' << impl;
  }
  out << '\n';
}

void WriteMatrix(std::ostream& out, std::span<const TestCase> cases,
                 std::span<const CaseRuns> runs, const Score& score, ReportStyle style) {
  // Escaping comes before cutting because it can lengthen a name; the limit then holds for what is
  // printed.
  const auto name = [](const TestCase& c) { return Cut(EscapeInput(c.name), kNameColumns); };
  // The starting widths are those of the headings "case" and "place", the least each column needs.
  std::size_t nameWidth = 4;
  std::size_t placeWidth = 5;
  // A first pass over all cases finds the widths, since no row can be aligned until the widest is
  // known.
  for (const TestCase& c : cases) {
    nameWidth = std::max(nameWidth, Columns(name(c)));
    placeWidth = std::max(placeWidth, Columns(Place(c)));
  }
  const auto pad = [](std::string text, std::size_t width) {
    // Pads by columns rather than bytes, so names with accents line up. The min keeps the unsigned
    // difference from wrapping when the text is wider than `width`.
    return text.append(width - std::min(width, Columns(text)), ' ');
  };

  out << "\nx wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
         "  N not started  - wrong case\n\n";
  out << pad("case", nameWidth) << "  " << pad("place", placeWidth);
  // Each number fills three columns, "  9" or " 10", to match the two blanks and one mark in the
  // rows below.
  for (int impl = 1; impl < ImplCount; ++impl) out << (impl < 10 ? "  " : " ") << impl;
  out << '\n';
  for (std::size_t i = 0; i < cases.size(); ++i) {
    out << pad(name(cases[i]), nameWidth) << "  " << pad(Place(cases[i]), placeWidth);
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const char mark = MatrixMark(score.cases[i], runs[i][impl], impl);
      // Red for a wrong case, dim for no exposure, green for any way of exposing.
      const std::string_view colour = mark == '-' ? kRed : mark == '.' ? kDim : kGreen;
      out << "  " << Paint(std::string(1, mark), colour, style);
    }
    out << '\n';
  }
}

}  // namespace
