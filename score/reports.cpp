// Collecting a run's results and choosing the writer for a format.
#include "score/reports.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

namespace {

// Joins a run's results and hands them to the writer for the chosen format. FormatNamed turns a
// word into a Format, Collect builds the Results, and WriteReport passes them on. The remaining
// functions give the writers shared names for checks and run ends, and find a check's place in
// source text. The tables are constant and no state is kept between calls.
constexpr std::array<std::pair<std::string_view, Format>, 8> kFormats = {{
    {"text", Format::Text},
    {"json", Format::Json},
    {"mutation-report", Format::MutationReport},
    {"markdown", Format::Markdown},
    {"tap", Format::Tap},
    {"junit", Format::Junit},
    {"github", Format::Github},
    {"html", Format::Html},
}};

// Indexed by implementation; 0, the reference, switches nothing off.
constexpr std::array<std::string_view, ImplCount> kCheckNames = {
    "",           "top-left corner",  "bottom-left corner", "left edge",     "top edge",
    "top-right corner", "right edge", "bottom-right corner", "bottom edge", "outside",
    "inside",     "width <= 0",       "height <= 0",        "failed reading",
};

}  // namespace

std::optional<Format> FormatNamed(std::string_view word) {
  for (const auto& [name, format] : kFormats) {
    // The match is exact, so "JSON" is not found.
    if (name == word) return format;
  }
  return std::nullopt;
}

Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed) {
  // The parameters are moved from here, so the steps below must read the vectors in `results`.
  Results results{std::move(cases), std::move(runs), {}, {}, minExposed, {}};
  results.score = ScoreRuns(results.cases, results.runs);
  // Needs the finished score, so it comes after scoring.
  results.analysis = Analyse(results.score);
  return results;
}

bool SurvivorsTolerated(const Results& results) {
  // More cases than wrong ones means at least one valid case. Without this test, a minimum of 0
  // would be met by a run with no valid case at all.
  return results.score.cases.size() > results.score.wrongCount &&
         results.score.exposedCount >= results.minExposed;
}

void WriteReport(std::ostream& out, const Results& results, Format format, ReportStyle style) {
  // With no default label, a compiler can warn when a new Format has no writer.
  switch (format) {
    case Format::Text:
      WriteTextReport(out, results.cases, results.runs, results.score, style);
      return;
    case Format::Json: WriteJsonReport(out, results); return;
    case Format::MutationReport: WriteMutationReport(out, results); return;
    case Format::Markdown: WriteMarkdownReport(out, results); return;
    case Format::Tap: WriteTapReport(out, results); return;
    case Format::Junit: WriteJunitReport(out, results); return;
    case Format::Github: WriteGithubReport(out, results); return;
    case Format::Html: WriteHtmlReport(out, results); return;
  }
}

std::string_view CheckName(int impl) {
  // Rejects 0 and negative numbers before the cast to an unsigned index.
  if (impl < 1 || impl >= ImplCount) return {};
  return kCheckNames[static_cast<std::size_t>(impl)];
}

std::string ImplementationName(int impl) {
  return "implementation " + std::to_string(impl) + " (" + std::string(CheckName(impl)) + ")";
}

std::string_view EndName(RunEnd end) {
  switch (end) {
    case RunEnd::Exited: return "exited";
    case RunEnd::Signalled: return "signalled";
    case RunEnd::TimedOut: return "timed-out";
    case RunEnd::OutputCapped: return "output-capped";
    case RunEnd::NotStarted: return "not-started";
  }
  return {};  // not reached: every end is named above
}

std::optional<CheckPlace> FindCheck(std::string_view source, int impl) {
  // The closing parenthesis belongs to the searched text: without it, a search for 1 would also
  // match 10 to 13.
  const std::string call = "Makes(impl, " + std::to_string(impl) + ")";
  const std::size_t at = source.find(call);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view before = source.substr(0, at);
  const std::size_t lineStart = before.rfind('\n') + 1;  // npos + 1 is 0: the first line
  CheckPlace place;
  place.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  place.column = 1 + static_cast<int>(at - lineStart);
  place.endColumn = place.column + static_cast<int>(call.size());
  return place;
}
