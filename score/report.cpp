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

constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kGreen = "\033[32m";
constexpr std::string_view kDim = "\033[2m";
constexpr std::string_view kReset = "\033[0m";
constexpr std::size_t kShownOutput = 40;  // bytes of an odd output quoted in full

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style);
std::string Place(const TestCase& testCase);
void WriteWrongCases(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score);
void WriteSurvivors(std::ostream& out, const Score& score);
void WriteMatrix(std::ostream& out, std::span<const TestCase> cases,
                 std::span<const CaseRuns> runs, const Score& score, ReportStyle style);

}  // namespace

std::string SummaryLine(const Score& score) {
  const std::size_t count = score.cases.size();
  return "exposed " + std::to_string(score.exposedCount) + " of " + std::to_string(FaultyCount) +
         " faulty implementations · " + std::to_string(count) + (count == 1 ? " case, " : " cases, ") +
         std::to_string(score.wrongCount) + " wrong";
}

void WriteTextReport(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score, ReportStyle style) {
  const bool perfect = score.exposedCount == FaultyCount && score.wrongCount == 0;
  out << Paint(SummaryLine(score), perfect ? kGreen : kBold, style) << '\n';
  if (score.wrongCount > 0) WriteWrongCases(out, cases, runs, score);
  if (score.exposedCount < FaultyCount) WriteSurvivors(out, score);
  if (!cases.empty()) WriteMatrix(out, cases, runs, score, style);
  if (style.analyses) {
    out << "\nanalyses:\n";
    for (const AnalysisLine& line : AnalysisLines(cases, score, Analyse(score))) {
      out << "  " << line.label << ": " << line.text << '\n';
    }
  }
}

std::vector<AnalysisLine> AnalysisLines(std::span<const TestCase> cases, const Score& score,
                                        const Analysis& analysis) {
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
  if (!analysis.smallestSet.empty()) {
    smallest = std::to_string(analysis.smallestSet.size()) + " of " + std::to_string(valid) +
               " valid cases: " + smallest;
  }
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

char MatrixMark(const CaseScore& row, const RunResult& run, std::size_t impl) {
  if (row.wrong) return '-';
  if (!row.exposes[impl]) return '.';
  switch (run.end) {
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
      const auto byte = static_cast<unsigned char>(output[i]);
      if (byte == '\n') {
        answer += "\\n";
      } else if (byte == '"' || byte == '\\') {
        answer += '\\';
        answer += output[i];
      } else if (byte < 0x20 || byte >= 0x7f) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        answer += hex;
      } else {
        answer += output[i];
      }
    }
    answer += '"';
    if (output.size() > kShownOutput) answer += "... (" + std::to_string(output.size()) + " bytes)";
  }
  const std::string end = DescribeEnd(run);
  return end.empty() ? answer : answer + ", " + end;
}

namespace {

std::string Paint(std::string_view text, std::string_view colour, ReportStyle style) {
  if (!style.colour) return std::string(text);
  return std::string(colour) + std::string(text) + std::string(kReset);
}

std::string Place(const TestCase& testCase) {
  return testCase.file + ":" + std::to_string(testCase.line);
}

void WriteWrongCases(std::ostream& out, std::span<const TestCase> cases,
                     std::span<const CaseRuns> runs, const Score& score) {
  out << "\nwrong cases (the reference does not give the expected answer):\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (!score.cases[i].wrong) continue;
    const TestCase& c = cases[i];
    out << "  " << c.name << " at " << Place(c) << ": "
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
  std::size_t nameWidth = 4;
  std::size_t placeWidth = 5;
  for (const TestCase& c : cases) {
    nameWidth = std::max(nameWidth, c.name.size());
    placeWidth = std::max(placeWidth, Place(c).size());
  }
  const auto pad = [](std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
  };

  out << "\nx wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
         "  N not started  - wrong case\n\n";
  out << pad("case", nameWidth) << "  " << pad("place", placeWidth);
  for (int impl = 1; impl < ImplCount; ++impl) out << (impl < 10 ? "  " : " ") << impl;
  out << '\n';
  for (std::size_t i = 0; i < cases.size(); ++i) {
    out << pad(cases[i].name, nameWidth) << "  " << pad(Place(cases[i]), placeWidth);
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      const char mark = MatrixMark(score.cases[i], runs[i][impl], impl);
      const std::string_view colour = mark == '-' ? kRed : mark == '.' ? kDim : kGreen;
      out << "  " << Paint(std::string(1, mark), colour, style);
    }
    out << '\n';
  }
}

}  // namespace
