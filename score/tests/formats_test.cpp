// Tests of the machine reports on hand-made runs with known kills: the JSON
// parsed back, the mutation report's mutants and tests, the TAP stream and the
// Markdown as written.
#include "score/reports/json_text.h"
#include "score/reports/report_formats.h"
#include "score/reports/rows.h"
#include "score/reports/xml_text.h"
#include "score/scoring/each.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/reports/locator_checks.h"

namespace locate_score {

namespace {

using Json = nlohmann::json;

CaseRuns AllAnswer(const std::string& word) {
  CaseRuns runs;
  runs.Fill({word, RunEnd::Exited, 0});
  return runs;
}

// corner exposes 1 by its word and 13 by a time-out; line-2 is wrong; edge
// exposes 6 by a crash and 9 by an exit status; same exposes 4 by bytes that
// are not UTF-8, and 6 and 9, so edge lies within it; quiet, whose input is
// not UTF-8, exposes nothing.
Results Fixture(int minExposed = FaultyCount) {
  std::vector<TestCase> cases = {
      {"corner", "f", 1, "0 0 10 5 0 0", "TOP-LEFT"},
      {"line-2", "f", 2, "0 0 10 5 3 2", "OUTSIDE"},
      {"edge", "g", 10, "0 0 10 5 10 3", "RIGHT"},
      {"same", "g", 11, "0 0 10 5 10 4", "RIGHT"},
      {"quiet", "g", 12, "\xff", ""},
  };
  std::vector<CaseRuns> runs = {AllAnswer("TOP-LEFT"), AllAnswer("INSIDE"), AllAnswer("RIGHT"),
                                AllAnswer("RIGHT"), AllAnswer("")};
  runs[0].Set(1, {"LEFT", RunEnd::Exited, 0});
  runs[0].Set(13, {"", RunEnd::TimedOut, 0});
  runs[2].Set(6, {"", RunEnd::Signalled, 11});
  runs[2].Set(9, {"RIGHT", RunEnd::Exited, 1});
  runs[3].Set(4, {"\xfe", RunEnd::Exited, 0});
  runs[3].Set(6, {"", RunEnd::Exited, 0});
  runs[3].Set(9, {"", RunEnd::Exited, 0});
  return Collect(std::move(cases), std::move(runs), minExposed);
}

std::string Written(std::string_view format) {
  std::ostringstream out;
  FindFormat(format)->write(out, Fixture(), {});
  return out.str();
}

TEST(JsonReport, ParsedBack) {
  const Json doc = Json::parse(Written("json"));
  EXPECT_EQ(1, doc["schemaVersion"]);
  EXPECT_EQ(Json::parse(R"({"line": "exposed 5 of 13 faulty implementations · 5 cases, 1 wrong",
      "cases": 5, "valid": 4, "wrong": 1, "complete": true, "notMade": 0, "faulty": 13, "exposed": 5,
      "exposedImplementations": [1, 4, 6, 9, 13],
      "survivingImplementations": [2, 3, 5, 7, 8, 10, 11, 12]})"),
            doc["summary"]);
  EXPECT_EQ(Json::parse(R"({"exposingNothing": [4], "redundant": [{"case": 2, "within": 3}],
      "onlyExposers": [{"case": 0, "implementations": [1, 13]}, {"case": 3, "implementations": [4]}],
      "smallestSet": [0, 3], "sameCases": [[1, 13], [6, 9]]})"),
            doc["analyses"]);

  ASSERT_EQ(13U, doc["implementations"].size());
  EXPECT_EQ(Json::parse(R"({"number": 6, "check": "right edge", "exposed": true, "exposedBy": [2, 3]})"),
            doc["implementations"][5]);
  EXPECT_EQ("failed reading", doc["implementations"][12]["check"]);

  const Json& cases = doc["cases"];
  ASSERT_EQ(5U, cases.size());
  const Json& corner = cases[0];
  EXPECT_EQ("corner", corner["name"]);
  EXPECT_EQ("f", corner["file"]);
  EXPECT_EQ(1, corner["line"]);
  EXPECT_EQ("0 0 10 5 0 0", corner["input"]);
  EXPECT_EQ("TOP-LEFT", corner["expected"]);
  EXPECT_EQ("TOP-LEFT", corner["reference"]);
  EXPECT_FALSE(corner["wrong"]);
  EXPECT_TRUE(corner["scored"]);
  EXPECT_EQ(Json::parse("[1, 13]"), corner["exposes"]);
  ASSERT_EQ(14U, corner["runs"].size());
  EXPECT_EQ(Json::parse(R"({"implementation": 13, "output": "", "outputBytes": 0, "end": "timed-out", "code": 0,
      "answer": "nothing, timed out", "exposes": true})"),
            corner["runs"][13]);

  EXPECT_TRUE(cases[1]["wrong"]);
  EXPECT_EQ("INSIDE", cases[1]["reference"]);
  EXPECT_EQ(Json::array(), cases[1]["exposes"]);
  EXPECT_EQ("signalled", cases[2]["runs"][6]["end"]);
  EXPECT_EQ(11, cases[2]["runs"][6]["code"]);
  EXPECT_EQ("RIGHT, exit status 1", cases[2]["runs"][9]["answer"]);
  EXPECT_EQ("\xEF\xBF\xBD", cases[3]["runs"][4]["output"]);  // U+FFFD for the odd byte
  EXPECT_EQ("\xEF\xBF\xBD", cases[4]["input"]);
  EXPECT_EQ("", cases[4]["expected"]);

  // Each case says in words what the reference answered, next to its bytes.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(Written("json"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : ordered["cases"][0].items()) keys.push_back(key);
  EXPECT_EQ((std::vector<std::string>{"index", "name", "file", "line", "input", "expected", "reference",
                                      "referenceAnswer", "wrong", "scored", "exposes", "runs"}),
            keys);
  EXPECT_EQ("TOP-LEFT", corner["referenceAnswer"]);
  EXPECT_EQ("INSIDE", cases[1]["referenceAnswer"]);
  EXPECT_EQ("nothing", cases[4]["referenceAnswer"]);

  const Json& rows = doc["matrix"]["rows"];
  ASSERT_EQ(5U, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(13U, rows[i].size());
    for (std::size_t impl = 1; impl <= 13; ++impl) {
      const Json& exposes = cases[i]["exposes"];
      EXPECT_EQ(std::find(exposes.begin(), exposes.end(), impl) != exposes.end(), rows[i][impl - 1]);
    }
  }
}

// Writes `value` to `json` a member at a time, down to `depth` levels of
// objects and arrays; below that each is one Value.
void Stream(JsonStream& json, const nlohmann::ordered_json& value, int depth) {
  if (!value.is_structured() || depth == 0) {
    json.Value(value);
    return;
  }
  json.Begin(value.is_object() ? '{' : '[');
  for (const auto& [key, member] : value.items()) {
    if (value.is_object()) json.Key(key);
    Stream(json, member, depth - 1);
  }
  json.End();
}

// A document streamed gives the bytes of the document written whole, at every
// depth the streaming stops at: empty objects and arrays, nesting, escapes and
// bytes that are not UTF-8, replaced.
TEST(JsonStream, SameBytesAsTheDocumentWrittenWhole) {
  const std::vector<nlohmann::ordered_json> documents = {
      nlohmann::ordered_json::object(),
      nlohmann::ordered_json::array(),
      {{"a", 1}, {"empty", nlohmann::ordered_json::object()}, {"none", nlohmann::ordered_json::array()}},
      {{"outer", {{"inner", {{"deep", {1, 2, {{"x", nullptr}}}}}}, {"list", {true, false, -1.5}}}}},
      nlohmann::ordered_json::array({nlohmann::ordered_json::array(), nlohmann::ordered_json::object(),
                                     nlohmann::ordered_json::array({nlohmann::ordered_json::array()})}),
      {{"escapes", "quote \" backslash \\ line\nend tab\t bell\x07 \x1b[2J"},
       {"odd bytes", "\xff\xfe ok \xc3"},
       {"list", {"\xe2\x82", "caf\xc3\xa9", "\x7f"}}},
  };
  for (const nlohmann::ordered_json& document : documents) {
    std::ostringstream whole;
    WriteJsonDocument(whole, document);
    for (int depth = 1; depth <= 5; ++depth) {
      SCOPED_TRACE(whole.str() + " streamed to depth " + std::to_string(depth));
      std::ostringstream streamed;
      JsonStream json(streamed);
      Stream(json, document, depth);
      EXPECT_EQ(whole.str(), streamed.str());
    }
  }
}

TEST(MutationReport, MutantsAndTests) {
  const Json doc = Json::parse(Written("mutation-report"));
  EXPECT_EQ("2", doc["schemaVersion"]);
  const Json& file = doc["files"]["locator/locator.cpp"];
  EXPECT_EQ(LocatorSource(), file["source"].get<std::string>());
  const Json& mutants = file["mutants"];
  ASSERT_EQ(13U, mutants.size());
  const struct {
    int impl;
    const char* name;
    const char* status;
    std::vector<std::string> killedBy;
  } rows[] = {
      {1, "top-left corner", "Killed", {"0"}},     {2, "bottom-left corner", "Survived", {}},
      {4, "top edge", "Killed", {"3"}},            {6, "right edge", "Killed", {"2", "3"}},
      {9, "outside", "Killed", {"2", "3"}},        {13, "failed reading", "Killed", {"0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.impl);
    const Json& mutant = mutants[static_cast<std::size_t>(row.impl - 1)];
    EXPECT_EQ(std::to_string(row.impl), mutant["id"]);
    EXPECT_EQ(row.name, mutant["mutatorName"]);
    EXPECT_EQ(row.status, mutant["status"]);
    EXPECT_EQ(row.killedBy, mutant["killedBy"].get<std::vector<std::string>>());
    EXPECT_EQ((std::vector<std::string>{"0", "2", "3", "4"}), mutant["coveredBy"].get<std::vector<std::string>>());
  }
  EXPECT_EQ("corner at f:1 expects TOP-LEFT, implementation 13 said nothing, timed out",
            mutants[12]["statusReason"]);

  EXPECT_EQ(Json::parse(R"({
      "f": {"tests": [{"id": "0", "name": "corner", "location": {"start": {"line": 1, "column": 1}}},
                      {"id": "1", "name": "line-2", "location": {"start": {"line": 2, "column": 1}}}]},
      "g": {"tests": [{"id": "2", "name": "edge", "location": {"start": {"line": 10, "column": 1}}},
                      {"id": "3", "name": "same", "location": {"start": {"line": 11, "column": 1}}},
                      {"id": "4", "name": "quiet", "location": {"start": {"line": 12, "column": 1}}}]}})"),
            doc["testFiles"]);
}

TEST(FindCheck, PlacesTheCallOfEachCheck) {
  const std::string source = "x\n  if (Makes(impl, 13) && Makes(impl, 1)) y;\n";
  const struct {
    int impl;
    int line;
    int column;
    int endColumn;
  } rows[] = {{13, 2, 7, 22}, {1, 2, 26, 40}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.impl);
    const std::optional<CheckPlace> place = FindCheck(source, row.impl);
    ASSERT_TRUE(place);
    EXPECT_EQ(row.line, place->line);
    EXPECT_EQ(row.column, place->column);
    EXPECT_EQ(row.endColumn, place->endColumn);
  }
  EXPECT_FALSE(FindCheck(source, 3));
  for (int impl = 1; impl < ImplCount; ++impl) {
    EXPECT_TRUE(FindCheck(LocatorSource(), impl)) << "check " << impl << " not in the built-in source";
  }
}

TEST(TapReport, VersionPlanAndPoints) {
  EXPECT_EQ(
      "TAP version 13\n"
      "1..18\n"
      "ok 1 - corner at f:1 exposes 1, 13\n"
      "not ok 2 - line-2 at f:2 is wrong\n"
      "  ---\n"
      "  message: \"the reference does not give the expected answer\"\n"
      "  expected: \"OUTSIDE\"\n"
      "  reference: \"INSIDE\"\n"
      "  ...\n"
      "ok 3 - edge at g:10 exposes 6, 9\n"
      "ok 4 - same at g:11 exposes 4, 6, 9\n"
      "ok 5 - quiet at g:12 exposes nothing\n"
      "ok 6 - implementation 1 (top-left corner) is exposed by corner\n"
      "not ok 7 - implementation 2 (bottom-left corner) survives\n"
      "not ok 8 - implementation 3 (left edge) survives\n"
      "ok 9 - implementation 4 (top edge) is exposed by same\n"
      "not ok 10 - implementation 5 (top-right corner) survives\n"
      "ok 11 - implementation 6 (right edge) is exposed by edge\n"
      "not ok 12 - implementation 7 (bottom-right corner) survives\n"
      "not ok 13 - implementation 8 (bottom edge) survives\n"
      "ok 14 - implementation 9 (outside) is exposed by edge\n"
      "not ok 15 - implementation 10 (inside) survives\n"
      "not ok 16 - implementation 11 (width <= 0) survives\n"
      "not ok 17 - implementation 12 (height <= 0) survives\n"
      "ok 18 - implementation 13 (failed reading) is exposed by corner\n"
      "# exposed 5 of 13 faulty implementations · 5 cases, 1 wrong\n"
      "# cases that expose nothing: quiet\n"
      "# redundant cases: edge (within same)\n"
      "# only case to expose: corner (of 1, 13), same (of 4)\n"
      "# smallest set: 2 of 4 valid cases: corner, same\n"
      "# implementations exposed by the same cases: 1 and 13; 6 and 9\n",
      Written("tap"));
}

TEST(TapReport, DescriptionsEscapeHashAndBackslash) {
  Results results = Collect({{"c", "a#b\\c\nd", 3, "", "TOP"}}, {AllAnswer("TOP")});
  std::ostringstream out;
  WriteTapReport(out, results, {});
  EXPECT_NE(std::string::npos, out.str().find("\nok 1 - c at a\\#b\\\\c d:3 exposes nothing\n"));
}

// A survivor fails the stream unless --min-exposed is met by valid cases,
// where it is a TODO; the fixture exposes 5.
TEST(TapReport, SurvivorsAreTodoOnceTheBarIsMet) {
  const struct {
    int minExposed;
    bool allValidWrong;
    const char* survivor;
  } rows[] = {
      {13, false, "not ok 7 - implementation 2 (bottom-left corner) survives\n"},
      {6, false, "not ok 7 - implementation 2 (bottom-left corner) survives\n"},
      {5, false, "not ok 7 - implementation 2 (bottom-left corner) survives # TODO --min-exposed 5 is met\n"},
      {0, false, "not ok 7 - implementation 2 (bottom-left corner) survives # TODO --min-exposed 0 is met\n"},
      {0, true, "not ok 2 - implementation 1 (top-left corner) survives\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.minExposed);
    const Results fixture = Fixture();
    const Results results = row.allValidWrong ? Collect({fixture.cases[1]}, {fixture.runs[1]}, row.minExposed)
                                              : Fixture(row.minExposed);
    std::ostringstream out;
    WriteTapReport(out, results, {});
    EXPECT_NE(std::string::npos, out.str().find(row.survivor)) << out.str();
  }
}

// The cases in a suite per file, the wrong one failing with both answers,
// and the implementations each at its check; a survivor is skipped instead of
// failing once --min-exposed is met.
TEST(JunitReport, SuitesCasesAndImplementations) {
  const std::string place = R"(file="locator/locator.cpp" line=")" +
                            std::to_string(FindCheck(LocatorSource(), 2)->line) + "\"";
  const std::string failing =
      "<testsuites name=\"locate-score\" tests=\"18\" failures=\"9\" errors=\"0\" skipped=\"0\">\n"
      "  <testsuite name=\"f\" tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"0\">\n"
      "    <testcase classname=\"f\" name=\"corner\" file=\"f\" line=\"1\"/>\n"
      "    <testcase classname=\"f\" name=\"line-2\" file=\"f\" line=\"2\">\n"
      "      <failure message=\"expected OUTSIDE, the reference said INSIDE\" type=\"wrong case\">"
      "the reference does not give the expected answer&#10;expected: OUTSIDE&#10;"
      "the reference said: INSIDE&#10;</failure>\n"
      "    </testcase>\n"
      "  </testsuite>\n"
      "  <testsuite name=\"g\" tests=\"3\" failures=\"0\" errors=\"0\" skipped=\"0\">\n"
      "    <testcase classname=\"g\" name=\"edge\" file=\"g\" line=\"10\"/>\n";
  const std::string survivor =
      "  <testsuite name=\"locate-point implementations\" tests=\"13\" failures=\"8\" errors=\"0\" "
      "skipped=\"0\">\n"
      "    <testcase classname=\"locate-point implementations\" name=\"implementation 1 (top-left "
      "corner)\" file=\"locator/locator.cpp\" line=\"" + std::to_string(FindCheck(LocatorSource(), 1)->line) +
      "\"/>\n"
      "    <testcase classname=\"locate-point implementations\" name=\"implementation 2 (bottom-left "
      "corner)\" " + place + ">\n"
      "      <failure message=\"no valid case exposes implementation 2 (bottom-left corner)\" "
      "type=\"survived\">";
  const std::string junit = Written("junit");
  EXPECT_TRUE(junit.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + failing)) << junit;
  EXPECT_NE(std::string::npos, junit.find(survivor)) << junit;
  EXPECT_TRUE(junit.ends_with("  </testsuite>\n</testsuites>\n"));

  const Results met = Fixture(5);
  std::ostringstream out;
  WriteJunitReport(out, met, {});
  EXPECT_NE(std::string::npos, out.str().find("tests=\"18\" failures=\"1\" errors=\"0\" skipped=\"8\""));
  EXPECT_NE(std::string::npos,
            out.str().find("corner)\" " + place + ">\n      <skipped message=\"no valid case exposes "
                           "implementation 2 (bottom-left corner); --min-exposed 5 is met\"/>\n"))
      << out.str();
}

// Readers keep one test of a name in a class: a name met twice in a file
// takes its line.
TEST(JunitReport, RepeatedNamesTakeTheirLines) {
  Results results = Collect({{"c", "f", 3, "", "TOP"}, {"c", "f", 5, "", "TOP"}, {"c", "g", 1, "", "TOP"}},
                            {AllAnswer("TOP"), AllAnswer("TOP"), AllAnswer("TOP")});
  std::ostringstream out;
  WriteJunitReport(out, results, {});
  for (const char* test : {"classname=\"f\" name=\"c (line 3)\"", "classname=\"f\" name=\"c (line 5)\"",
                           R"(classname="g" name="c" )"}) {
    EXPECT_NE(std::string::npos, out.str().find(test)) << test;
  }
}

TEST(XmlText, EscapesMarkupAndReplacesWhatXmlForbids) {
  const struct {
    const char* text;
    const char* xml;
  } rows[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"line\nbreak\ttab\r", "line&#10;break&#9;tab&#13;"},
      {"bell\a", "bell\xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xE2\x80\xA2 \xF0\x9F\x99\x82", "caf\xC3\xA9 \xE2\x80\xA2 \xF0\x9F\x99\x82"},
      {"odd \xFF", "odd \xEF\xBF\xBD"},
      {"cut \xE2\x80", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"not a character \xEF\xBF\xBE", "not a character \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.xml, XmlText(row.text));
  }
}

// Errors in file and line order, the malformed lines among them; properties
// and messages escaped as the Actions toolkit does.
TEST(GithubReport, ErrorsWarningsAndNotice) {
  const std::string warnings =
      "::warning title=implementation 2 survives::no valid case exposes implementation 2: the "
      "bottom-left corner check switched off, as if it had failed, gives the expected answer to every "
      "valid case\n";
  const std::string github = Written("github");
  EXPECT_TRUE(github.starts_with(
      "::error file=f,line=2,title=wrong case line-2::expected OUTSIDE, the reference said INSIDE\n" +
      warnings))
      << github;
  EXPECT_TRUE(github.ends_with(
      "::notice title=locate-score::exposed 5 of 13 faulty implementations · 5 cases, 1 wrong\n"));
  EXPECT_EQ(1 + 8 + 1, std::count(github.begin(), github.end(), '\n'));

  Results stopped;
  stopped.errors = {{"b.cases", 7, "no '=>'"}, {"a,b:c%.cases", 2, "50% off\r\nnext"}, {"b.cases", 3, "x"},
                    {"gone.cases", 0, "cannot open"}};
  std::ostringstream out;
  WriteGithubReport(out, stopped, {});
  EXPECT_EQ(
      "::error file=a%2Cb%3Ac%25.cases,line=2,title=malformed case::50%25 off%0D%0Anext\n"
      "::error file=b.cases,line=3,title=malformed case::x\n"
      "::error file=b.cases,line=7,title=malformed case::no '=>'\n"
      "::error file=gone.cases,title=unreadable case file::cannot open\n"
      "::notice title=locate-score::nothing run: 4 errors in the case files\n",
      out.str());
}

// The viewer's script and the mutation report in one page; no '<' of the
// report can end its script.
TEST(HtmlReport, ViewerAndReportInOnePage) {
  if (!HasReportViewer()) GTEST_SKIP() << "built without the report viewer";
  Results results = Collect({{"c", "x</script><!--.cases", 3, "", "TOP"}}, {AllAnswer("TOP")});
  std::ostringstream out;
  WriteHtmlReport(out, results, {});
  const std::string page = out.str();
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
  EXPECT_NE(std::string::npos, page.find("<title>locate-score: x&lt;/script&gt;&lt;!--.cases</title>"));
  const std::string set = "document.querySelector(\"mutation-test-report-app\").report = ";
  const std::size_t start = page.find(set);
  ASSERT_NE(std::string::npos, start);
  const std::size_t end = page.find(";\n</script>\n</body>\n</html>\n", start);
  ASSERT_NE(std::string::npos, end);
  const std::string value = page.substr(start + set.size(), end - start - set.size());
  EXPECT_EQ(std::string::npos, value.find('<'));
  const Json report = Json::parse(value);
  EXPECT_EQ("2", report["schemaVersion"]);
  EXPECT_EQ(Json::parse(R"({"x</script><!--.cases": {"tests": [{"id": "0", "name": "c"}]}})"), report["testFiles"]);
  // Two scripts, each closed once: the viewer's and the one that sets the report.
  std::size_t closings = 0;
  for (std::size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) ++closings;
  EXPECT_EQ(2U, closings);
}

// Over GitHub's 1,024 KiB for a step summary the matrix keeps the cases that
// expose something, as many as fit, and says how many rows it left out; the
// wrong cases keep what fits in half the room.
TEST(MarkdownReport, StaysWithinTheSummaryLimit) {
  constexpr std::size_t kCases = 30'000;
  const struct {
    const char* name;
    bool wrong;  // else every third case exposes 4, the others nothing
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } rows[] = {
      {"quiet cases",
       false,
       {"| case-0 | many.cases:1 |", "| case-3 | many.cases:4 |",
        " rows left out to keep within the summary's size limit (20000 of cases that expose nothing, ",
        " … (cut; the JSON report has it whole)\n- **only case to expose:** none\n"},
       {"| case-1 | many.cases:2 |", "#### Wrong cases"}},
      {"wrong cases",
       true,
       {"| case-0 | many.cases:1 | TOP | INSIDE |\n", " more wrong cases left out to keep within the summary's",
        " rows left out to keep within the summary's size limit (0 of cases that expose nothing, "},
       {"| case-29999 | many.cases:30000 | TOP | INSIDE |"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<TestCase> cases;
    std::vector<CaseRuns> runs;
    for (std::size_t i = 0; i < kCases; ++i) {
      cases.push_back({"case-" + std::to_string(i), "many.cases", static_cast<int>(i + 1), "", "TOP"});
      runs.push_back(AllAnswer(row.wrong ? "INSIDE" : "TOP"));
      if (!row.wrong && i % 3 == 0) runs.back().Set(4, {"", RunEnd::Exited, 0});
    }
    std::ostringstream out;
    WriteMarkdownReport(out, Collect(std::move(cases), std::move(runs)), {});
    const std::string markdown = out.str();
    EXPECT_LE(markdown.size(), std::size_t{1024} * 1024);
    for (const std::string& text : row.present) EXPECT_NE(std::string::npos, markdown.find(text)) << text;
    for (const std::string& text : row.absent) EXPECT_EQ(std::string::npos, markdown.find(text)) << text;
  }
}

TEST(MarkdownReport, SummaryMatrixAndAnalyses) {
  EXPECT_EQ(
      "### locate-score: exposed 5 of 13 faulty implementations · 5 cases, 1 wrong\n"
      "\n"
      "| cases | valid | wrong | exposed | not exposed |\n"
      "|---:|---:|---:|---:|---|\n"
      "| 5 | 4 | 1 | 5 of 13 | 2, 3, 5, 7, 8, 10, 11, 12 |\n"
      "\n"
      "#### Wrong cases\n"
      "\n"
      "| case | place | expected | the reference said |\n"
      "|---|---|---|---|\n"
      "| line-2 | f:2 | OUTSIDE | INSIDE |\n"
      "\n"
      "#### Matrix\n"
      "\n"
      "x wrong answer, C crash, T time-out, E exit status not 0, O output over the cap, "
      "N not started, - wrong case\n"
      "\n"
      "| case | place | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11 | 12 | 13 |\n"
      "|---|---|:-:|:-:|:-:|:-:|:-:|:-:|:-:|:-:|:-:|:-:|:-:|:-:|:-:|\n"
      "| corner | f:1 | x | | | | | | | | | | | | T |\n"
      "| line-2 | f:2 | - | - | - | - | - | - | - | - | - | - | - | - | - |\n"
      "| edge | g:10 | | | | | | C | | | E | | | | |\n"
      "| same | g:11 | | | | x | | x | | | x | | | | |\n"
      "| quiet | g:12 | | | | | | | | | | | | | |\n"
      "\n"
      "#### Analyses\n"
      "\n"
      "- **cases that expose nothing:** quiet\n"
      "- **redundant cases:** edge (within same)\n"
      "- **only case to expose:** corner (of 1, 13), same (of 4)\n"
      "- **smallest set:** 2 of 4 valid cases: corner, same\n"
      "- **implementations exposed by the same cases:** 1 and 13; 6 and 9\n",
      Written("markdown"));
}

TEST(MarkdownReport, CellsEscapeTableMarks) {
  Results results = Collect({{"c", "a|b*c", 3, "", "TOP"}}, {AllAnswer("TOP")});
  std::ostringstream out;
  WriteMarkdownReport(out, results, {});
  EXPECT_NE(std::string::npos, out.str().find("| c | a\\|b\\*c:3 |"));
}

// One case exposing 10; its run of 5 could not be started, and nothing else
// exposes 5.
Results Incomplete() {
  std::vector<CaseRuns> runs = {AllAnswer("TOP")};
  runs[0].Set(5, {"", RunEnd::NotStarted, EAGAIN});
  runs[0].Set(10, {"LEFT", RunEnd::Exited, 0});
  return Collect({{"c", "f", 1, "0 0 10 5 5 0", "TOP"}}, std::move(runs));
}

// Every format tells of an incomplete score: its summary line where it has
// one, and what it has for a run that was not made.
TEST(EveryFormat, TellsOfAnIncompleteScore) {
  const std::string summary =
      "exposed 1 of 13 faulty implementations · 1 case, 0 wrong · incomplete: 1 run not made";
  const std::string notMade = "implementation 5: not started: Resource temporarily unavailable";
  const struct {
    std::string_view format;
    std::vector<std::string> shown;
  } rows[] = {
      {"text", {summary + "\n\nruns not made (the score is incomplete: it counts only the runs "
                          "that were made):\n  c at f:1: " + notMade + "\n",
                "\nc     f:1    .  .  .  .  N  .  .  .  .  x  .  .  .\n"}},
      {"json", {summary, R"("complete": false)", R"("notMade": 1)", R"("end": "not-started")"}},
      {"mutation-report",
       {"\"status\": \"Pending\",\n", R"("statusReason": "undecided: 1 run of it not made")"}},
      {"markdown", {"### locate-score: " + summary + "\n",
                    "\n#### Runs not made\n\n**the score is incomplete: it counts only the runs that "
                    "were made.**\n\n| case | place | not made |\n|---|---|---|\n| c | f:1 | " +
                        notMade + " |\n",
                    "| c | f:1 | | | | | N | | | | | x | | | |\n"}},
      {"junit", {R"(<testsuites name="locate-score" tests="14" failures="11" errors="2" skipped="0">)",
                 R"(<testsuite name="f" tests="1" failures="0" errors="1" skipped="0">)",
                 "<error message=\"runs not made: " + notMade + R"(" type="runs not made">)",
                 R"(<testsuite name="locate-point implementations" tests="13" failures="11" errors="1")",
                 R"(<error message="undecided: 1 run of it not made" type="runs not made">)"}},
      {"github", {"::error file=f,line=1,title=runs not made for c::" + notMade +
                      "; the score is incomplete: it counts only the runs that were made\n",
                  "::warning title=implementation 5 undecided::implementation 5: undecided: 1 run "
                  "of it not made\n",
                  "::error title=locate-score::" + summary + "\n"}},
      {"html", {"<title>locate-score: f (incomplete: 1 run not made)</title>",
                R"("status":"Pending","statusReason":"undecided: 1 run of it not made")"}},
      {"tap", {"not ok 1 - c at f:1 has runs not made\n  ---\n"
               "  message: \"the score is incomplete: it counts only the runs that were made\"\n"
               "  notMade: \"" + notMade + "\"\n  ...\n",
               "# " + summary + "\n"}},
      {"gradescope", {R"("output": ")" + summary + "\""}},
  };
  const Results results = Incomplete();
  for (const ReportFormat& format : kReportFormats) {
    if (format.write == nullptr) continue;  // a format of rows, for --each only
    SCOPED_TRACE(format.name);
    const auto* row = std::find_if(std::begin(rows), std::end(rows),
                                   [&](const auto& r) { return r.format == format.name; });
    ASSERT_NE(std::end(rows), row) << "no row for this format";
    std::ostringstream out;
    format.write(out, results, {});
    for (const std::string& shown : row->shown) {
      EXPECT_NE(std::string::npos, out.str().find(shown)) << shown << "\nnot in\n" << out.str();
    }
  }
}

// A file scored on its own (--each) whose score is incomplete says so in the
// error column of its row, which the text table and CSV both show.
TEST(EachRow, TellsOfAnIncompleteScore) {
  const FileResults file{"f", "", Incomplete(), ExitStatus::Incomplete};
  EXPECT_EQ("incomplete: 1 run not made", RowCells(file).back());
  const FileResults complete{"f", "", Fixture(), ExitStatus::WrongCase};
  EXPECT_EQ("", RowCells(complete).back());
}

// The status of several files is the worst file's: a weak score, a wrong
// case, an incomplete score, a file not scored, from the least to the worst.
TEST(EachRow, WorstStatusOfTheFiles) {
  using enum ExitStatus;
  const struct {
    std::vector<ExitStatus> statuses;
    ExitStatus worst;
  } rows[] = {
      {{}, Success},
      {{Success, TooFewExposed, Success}, TooFewExposed},
      {{TooFewExposed, WrongCase}, WrongCase},
      {{WrongCase, Incomplete, TooFewExposed}, Incomplete},
      {{Incomplete, Error, WrongCase}, Error},
      {{Error, Success}, Error},
  };
  for (const auto& row : rows) {
    std::vector<FileResults> files;
    for (const ExitStatus status : row.statuses) files.push_back({"f", "", {}, status});
    EXPECT_EQ(row.worst, WorstStatus(files)) << testing::PrintToString(row.statuses);
  }
}

TEST(TextReport, AnalysesOnlyWhenAsked) {
  const std::string plain = Written("text");
  EXPECT_EQ(std::string::npos, plain.find("analyses:"));
  std::ostringstream out;
  WriteTextReport(out, Fixture(), {false, true});
  EXPECT_EQ(plain +
                "\nanalyses:\n"
                "  cases that expose nothing: quiet\n"
                "  redundant cases: edge (within same)\n"
                "  only case to expose: corner (of 1, 13), same (of 4)\n"
                "  smallest set: 2 of 4 valid cases: corner, same\n"
                "  implementations exposed by the same cases: 1 and 13; 6 and 9\n",
            out.str());
}

}  // namespace

}  // namespace locate_score
