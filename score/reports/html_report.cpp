// The HTML report: one page that the report viewer draws from the mutation
// report, with the viewer's script inline so that it reads offline.
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/viewer_bundle.h"
#include "score/reports/wording.h"
#include "score/reports/xml_text.h"

namespace locate_score {

namespace {

// "locate-score: a.cases, b.cases", each case file once, then, for an
// incomplete score, "(incomplete: 3 runs not made)".
std::string Title(const Results& results);
// The mutation report as a script's value, its tests without their places:
// the viewer lists such tests by name, where placed ones show only over a
// test file's source, which the report does not carry. Every '<' is written
// as \u003c, so no "</script>" or "<!--" can be made of the value.
std::string ReportValue(const Results& results);

}  // namespace

bool HasReportViewer() { return !ViewerBundle().empty(); }

void WriteHtmlReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  const std::string title = XmlText(Title(results));
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" << title << "</title>\n<script>\n";
  for (const unsigned char byte : ViewerBundle()) out.put(static_cast<char>(byte));
  out << "\n</script>\n</head>\n<body>\n<mutation-test-report-app title-postfix=\"" << title
      << "\"></mutation-test-report-app>\n<script>\n"
         "document.querySelector(\"mutation-test-report-app\").report = "
      << ReportValue(results) << ";\n</script>\n</body>\n</html>\n";
}

namespace {

std::string Title(const Results& results) {
  std::string title = "locate-score:";
  for (std::size_t k = 0; k < results.caseFiles.size(); ++k) {
    title += (k == 0 ? " " : ", ") + results.cases[results.caseFiles[k].front()].file;
  }
  const std::string incomplete = IncompleteWords(results.score);
  return incomplete.empty() ? title : title + " (" + incomplete + ")";
}

std::string ReportValue(const Results& results) {
  std::ostringstream written;
  WriteMutationReport(written, results, {});
  nlohmann::ordered_json report = nlohmann::ordered_json::parse(written.str());
  for (auto& testFile : report["testFiles"]) {
    for (auto& test : testFile["tests"]) test.erase("location");
  }
  std::string value;
  for (const char c : report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) {
    if (c == '<') {
      value += "\\u003c";
    } else {
      value += c;
    }
  }
  return value;
}

}  // namespace

}  // namespace locate_score
