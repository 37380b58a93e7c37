// The HTML report: one page that the report viewer draws from the mutation
// report, with the viewer's script inline so that it reads offline, and above
// the viewer what the run's exit status says and the map of where the cases
// fall, in the page's own markup.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/map_report.h"
#include "score/reports/mutation_report.h"
#include "score/reports/report_formats.h"
#include "score/reports/report_limits.h"
#include "score/reports/viewer_bundle.h"
#include "score/reports/wording.h"
#include "score/reports/xml_text.h"
#include "score/scoring/regions.h"
#include "score/scoring/scoring.h"

namespace locate_score {

namespace {

// "locate-score: a.cases, b.cases", each case file once, then, for an
// incomplete score, "(incomplete: 3 runs not made)".
std::string Title(const Results& results);
// The summary line, the runs not made, the wrong cases and the map of where
// the cases fall, readable without any script; names and places escaped as
// the text report writes them.
void WriteVerdict(std::ostream& out, const Results& results, const std::vector<bool>& tests);
// The wrong cases, the first kPageWrongCasesListed of them.
void WriteWrongCases(std::ostream& out, const Results& results);
// A case file's key for the viewer, which puts it in the page's address:
// escaped as a case file writes it, '%' too, so that no byte is dropped from
// the address or decoded into another.
std::string ViewerKey(const std::string& file);
// What the map's tags say, then each region tagged with the survivors its
// tags name: "top-left (1, 5)".
std::string WhereToAdd(const Results& results);
// The mutation report as a script's value on one line, its tests without
// their places: the viewer lists such tests by name, where placed ones show
// only over a test file's source, which the report does not carry. Every '<'
// is written as \u003c, so no "</script>" or "<!--" can be made of the value.
void WriteReportValue(std::ostream& out, const Results& results, const std::vector<bool>& tests);

constexpr std::string_view kStyle =
    "#locate-score-verdict{font:15px/1.4 system-ui,sans-serif;margin:1em;padding:.5em 1em;"
    "border-left:6px solid #2e7d32}\n"
    "#locate-score-verdict.failing{border-left-color:#c62828}\n"
    "#locate-score-verdict h2{font-size:1em;margin:.8em 0 .2em}\n"
    "#locate-score-verdict ul{margin:.2em 0}\n"
    "#locate-score-map{display:block;width:auto;height:auto;max-width:100%;max-height:85vh}\n"
    "@media (max-width:600px){#locate-score-verdict{margin:.5em 0;padding:.5em .4em}}\n";

}  // namespace

bool HasReportViewer() { return !ViewerBundle().empty(); }

void WriteHtmlReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  const std::string title = XmlText(Title(results));
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" << title << "</title>\n<style>\n" << kStyle << "</style>\n<script>\n";
  for (const unsigned char byte : ViewerBundle()) out.put(static_cast<char>(byte));
  out << "\n</script>\n</head>\n<body>\n";
  // The viewer draws what it is handed all at once: a large run's page hands
  // it the cases that fit its budget.
  const std::vector<bool> tests = TestsWithin(results, kViewerTestBytes);
  WriteVerdict(out, results, tests);
  out << "<mutation-test-report-app title-postfix=\"" << title
      << "\"></mutation-test-report-app>\n<script>\n"
         "document.querySelector(\"mutation-test-report-app\").report = ";
  WriteReportValue(out, results, tests);
  out << ";\n</script>\n</body>\n</html>\n";
}

namespace {

std::string Title(const Results& results) {
  std::string title = "locate-score:";
  for (std::size_t k = 0; k < results.caseFiles.size(); ++k) {
    title += (k == 0 ? " " : ", ") + results.cases[results.caseFiles[k].front()].File();
  }
  const std::string incomplete = IncompleteWords(results.score);
  return incomplete.empty() ? title : title + " (" + incomplete + ")";
}

// "<b>name</b> at <code>file:line</code>: ", escaped for the page.
std::string CaseItem(const TestCase& testCase) {
  return "<li><b>" + XmlText(EscapeInput(testCase.Name())) + "</b> at <code>" + XmlText(EscapeInput(testCase.File())) +
         ":" + std::to_string(testCase.Line()) + "</code>: ";
}

void WriteVerdict(std::ostream& out, const Results& results, const std::vector<bool>& tests) {
  const Score& score = results.score;
  out << "<section id=\"locate-score-verdict\"" << (results.status == ExitStatus::Success ? "" : " class=\"failing\"")
      << ">\n<p><b>" << XmlText(SummaryLine(score)) << "</b></p>\n";
  for (const std::string& line : ProgramRunsLines(results.program, results.cases)) out << "<p>" << XmlText(line) << "</p>\n";
  if (score.notMadeCount > 0) {
    out << "<h2>Runs not made</h2>\n<p>" << XmlText(kIncomplete) << ".</p>\n<ul>\n";
    const std::vector<std::size_t>& cases = results.casesNotMade;
    for (std::size_t k = 0; k < std::min(cases.size(), kNotMadeListed); ++k) {
      out << CaseItem(results.cases[cases[k]])
          << XmlText(DescribeNotMade(score.cases[cases[k]], results.runs[cases[k]])) << "</li>\n";
    }
    if (cases.size() > kNotMadeListed) out << "<li>" << XmlText(MoreCases(cases.size() - kNotMadeListed)) << "</li>\n";
    out << "</ul>\n";
  }
  if (score.wrongCount > 0) WriteWrongCases(out, results);
  if (const auto shown = static_cast<std::size_t>(std::count(tests.begin(), tests.end(), true));
      shown < tests.size()) {
    out << "<p>The viewer below is handed " << shown << " of the " << tests.size() << " cases, each mutant's first "
        << "killer among them; " << XmlText(kEveryCaseIn) << ".</p>\n";
  }
  out << "<h2>Where the cases fall</h2>\n";
  WriteRegionMap(out, results);
  out << "<p><b>Where to add cases:</b> " << XmlText(WhereToAdd(results)) << "</p>\n</section>\n";
}

void WriteWrongCases(std::ostream& out, const Results& results) {
  out << "<h2>Wrong cases</h2>\n<p>" << XmlText(kWrongCase) << ":</p>\n<ul>\n";
  std::size_t listed = 0;
  for (std::size_t i = 0; i < results.cases.size() && listed < kPageWrongCasesListed; ++i) {
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) continue;
    out << CaseItem(results.cases[i]) << XmlText(WrongCaseWords(results.cases[i], results.runs[i][0])) << "</li>\n";
    ++listed;
  }
  if (results.score.wrongCount > listed) {
    out << "<li>" << XmlText(MoreCasesInJson(results.score.wrongCount - listed)) << "</li>\n";
  }
  out << "</ul>\n";
}

std::string ViewerKey(const std::string& file) {
  std::string key;
  for (const char c : EscapeInput(file)) {
    if (c == '%') {
      key += "\\x25";
    } else {
      key += c;
    }
  }
  return key;
}

std::string WhereToAdd(const Results& results) {
  const std::vector<int> survivors = Surviving(results.score);
  if (survivors.empty()) return "nowhere, no faulty implementation survives.";
  if (results.probes.exposes.empty()) return std::string(kProbesNotRun) + ".";
  std::string regions;
  for (const Region region : AllRegions()) {
    const RegionRow& row = results.regions.at(static_cast<std::size_t>(region));
    std::string tags;
    for (const int impl : survivors) {
      if ((row.wouldExpose & (1U << static_cast<unsigned>(impl - 1))) == 0) continue;
      tags += (tags.empty() ? "" : ", ") + std::to_string(impl);
    }
    if (!tags.empty()) regions += (regions.empty() ? "" : "; ") + std::string(RegionName(region)) + " (" + tags + ")";
  }
  if (regions.empty()) {
    const bool unknown = std::any_of(survivors.begin(), survivors.end(), [&](int impl) {
      return (results.unknownToProbes & (1U << static_cast<unsigned>(impl - 1))) != 0;
    });
    return std::string("not known: no probe of any region exposes a survivor") +
           (unknown ? ", and the map is incomplete." : ".");
  }
  return std::string(kSurvivorTag) + ": " + regions + ".";
}

void WriteReportValue(std::ostream& out, const Results& results, const std::vector<bool>& tests) {
  WriteMutationDocument(out, results, {.fileKey = ViewerKey, .testPlaces = false, .script = true, .tests = &tests});
}

}  // namespace

}  // namespace locate_score
