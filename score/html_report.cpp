// The HTML report: one page that the report viewer draws from the mutation
// report, with the viewer's script inline so that it reads offline.
#include <cstddef>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "score/reports.h"
#include "score/viewer_bundle.h"
#include "score/xml_text.h"

namespace {

// "locate-score: a.cases, b.cases", each case file once.
std::string Title(const Results& results);
// The mutation report as a script's value: every '<' as \u003c, which no
// "</script>" or "<!--" can then be made of.
std::string ReportValue(const Results& results);

}  // namespace

bool HasReportViewer() { return !ViewerBundle().empty(); }

void WriteHtmlReport(std::ostream& out, const Results& results) {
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
  std::set<std::string> named;
  for (const TestCase& testCase : results.cases) {
    if (!named.insert(testCase.file).second) continue;
    title += (named.size() == 1 ? " " : ", ") + testCase.file;
  }
  return title;
}

std::string ReportValue(const Results& results) {
  std::ostringstream report;
  WriteMutationReport(report, results);
  std::string value;
  for (const char c : report.str()) {
    if (c == '<') {
      value += "\\u003c";
    } else {
      value += c;
    }
  }
  return value;
}

}  // namespace
