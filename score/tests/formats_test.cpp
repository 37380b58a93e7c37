// Tests of the machine reports on hand-made runs with known kills: the JSON
// parsed back, the mutation report's mutants and tests, the TAP stream and the
// Markdown as written.
#include "score/reports/json_text.h"
#include "score/reports/map_report.h"
#include "score/reports/report_formats.h"
#include "score/reports/report_limits.h"
#include "score/reports/rows.h"
#include "score/reports/xml_text.h"
#include "score/scoring/each.h"
#include "score/scoring/regions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score/reports/locator_checks.h"
#include "score/tests/score_run.h"
#include "score/workflows/report_files.h"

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
// not UTF-8, exposes nothing. Of the probes, those of the left edge expose 3,
// those of the bottom edge 3 and, from its second on, 8.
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
  std::vector<ExposureMask> probeExposes;
  bool firstOfBottom = true;
  for (const Probe& probe : Probes()) {
    const bool bottom = probe.region == Region::Bottom;
    const bool eight = bottom && !firstOfBottom;
    firstOfBottom = firstOfBottom && !bottom;
    probeExposes.push_back(static_cast<ExposureMask>((probe.region == Region::Left || bottom ? 1U << 2U : 0U) |
                                                     (eight ? 1U << 7U : 0U)));
  }
  return Collect(std::move(cases), std::move(runs), minExposed, {.exposes = std::move(probeExposes), .notMade = {}, .differing = {}});
}

// One case exposing 10; its run of 5 could not be started, and nothing else
// exposes 5.
Results Incomplete() {
  std::vector<CaseRuns> runs = {AllAnswer("TOP")};
  runs[0].Set(5, {"", RunEnd::NotStarted, EAGAIN});
  runs[0].Set(10, {"LEFT", RunEnd::Exited, 0});
  return Collect({{"c", "f", 1, "0 0 10 5 5 0", "TOP"}}, std::move(runs));
}

// The json format in schema 1, each run spelled out.
std::string Written(std::string_view format) {
  std::ostringstream out;
  FindFormat(format)->write(out, Fixture(), {.jsonSchema = JsonSchema::Full});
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
    if (value.is_object()) json.AnyKey(key);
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

// Names of case files and the keys a report gives them.
using NamesAndKeys = std::vector<std::pair<std::string, std::string>>;

// A case in each of the files `names` names, answered TOP by all fourteen.
Results OneCaseInEach(const NamesAndKeys& names) {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  for (const auto& [name, key] : names) {
    cases.emplace_back(std::string("c").append(std::to_string(cases.size())), name, 1, "", "TOP");
    runs.push_back(AllAnswer("TOP"));
  }
  return Collect(std::move(cases), std::move(runs));
}

// The keys `names` gives, sorted.
std::vector<std::string> SortedKeys(const NamesAndKeys& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const auto& [name, key] : names) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The keys of a mutation report's test files, sorted.
std::vector<std::string> TestFileKeys(const Json& report) {
  std::vector<std::string> keys;
  for (const auto& [key, file] : report["testFiles"].items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// A test file's key is its name as a case file writes it: names that differ
// only in bytes that are not UTF-8 stay two keys, not one key written twice.
TEST(MutationReport, OneTestFileKeyAName) {
  const NamesAndKeys names = {
      {"bad\xff.cases", "bad\\xFF.cases"}, {"bad\xfe.cases", "bad\\xFE.cases"},
      {"back\\slash.cases", "back\\\\slash.cases"}, {"caf\xc3\xa9.cases", "caf\xc3\xa9.cases"},
  };
  std::ostringstream out;
  FindFormat("mutation-report")->write(out, OneCaseInEach(names), {});
  EXPECT_EQ(SortedKeys(names), TestFileKeys(Json::parse(out.str())));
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
  // The file escaped as a case file writes it, then its '#' and '\' for TAP.
  EXPECT_NE(std::string::npos, out.str().find(R"(
ok 1 - c at a\#b\\\\c\\nd:3 exposes nothing
)")) << out.str();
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

// `count` cases in one file, each answered `said` by the reference where it
// expects TOP, and by implementation 5 not at all where `notMade`.
Results Many(std::size_t count, const std::string& said, bool notMade = false) {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  for (std::size_t i = 0; i < count; ++i) {
    cases.emplace_back("case-" + std::to_string(i), "many.cases", i + 1, "0 0 10 5 5 0", "TOP");
    runs.push_back(AllAnswer(said));
    if (notMade) runs.back().Set(5, {"", RunEnd::NotStarted, EAGAIN});
  }
  return Collect(std::move(cases), std::move(runs));
}

std::string GithubOf(const Results& results) {
  std::ostringstream out;
  WriteGithubReport(out, results, {});
  return out.str();
}

std::size_t Commands(const std::string& report, const std::string& command) {
  std::size_t count = 0;
  for (std::size_t at = report.find("::" + command + " "); at != std::string::npos;
       at = report.find("::" + command + " ", at + 1)) {
    if (at == 0 || report[at - 1] == '\n') ++count;
  }
  return count;
}

// GitHub shows ten errors and ten warnings a step: the report writes no more,
// the last of a kind telling of the rest, so every survivor is named.
TEST(GithubReport, WithinWhatAStepShows) {
  Results malformed;
  for (std::size_t line = 1; line <= 30; ++line) malformed.errors.push_back({"m.cases", line, "no '=>'"});
  const struct {
    const char* name;
    std::string report;
    std::size_t errors;
    std::size_t warnings;
    std::vector<std::string> present;
  } rows[] = {
      {"eleven survivors of a careless file", RunScore({"--format", "github", kCareless}).out, 0, 10,
       {"implementation 12 survives; implementation 13 survives::", "%0Ano valid case exposes implementation 13: "}},
      {"thirteen survivors", GithubOf(Many(1, "TOP")), 0, 10, {"implementation 13 survives::"}},
      {"thirty wrong cases", GithubOf(Many(30, "INSIDE")), 10, 10,
       {"line=9,title=wrong case case-8::", "::error title=more errors::and 21 cases more; the JSON report lists them all\n"}},
      {"thirty runs not made, the summary an error", GithubOf(Many(30, "TOP", true)), 10, 10,
       {"line=8,title=runs not made for case-7::", "::error title=more errors::and 22 cases more; the JSON report lists them all\n",
        "::error title=locate-score::exposed 0 of 13"}},
      {"thirty malformed lines", GithubOf(malformed), 10, 0,
       {"line=9,title=malformed case::", "::error title=more errors::and 21 errors more; locate-score's standard error lists them all\n"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.errors, Commands(row.report, "error")) << row.report;
    EXPECT_EQ(row.warnings, Commands(row.report, "warning")) << row.report;
    for (const std::string& text : row.present) EXPECT_NE(std::string::npos, row.report.find(text)) << text;
  }
}

std::string Page(const Results& results) {
  std::ostringstream out;
  WriteHtmlReport(out, results, {});
  return out.str();
}

// The mutation report that `page` hands the viewer.
Json ViewerReport(const std::string& page) {
  const std::string set = "document.querySelector(\"mutation-test-report-app\").report = ";
  const std::size_t start = page.find(set);
  const std::size_t end = page.find(";\n</script>\n</body>\n</html>\n", start);
  if (start == std::string::npos || end == std::string::npos) return nullptr;
  return Json::parse(page.substr(start + set.size(), end - start - set.size()));
}

// The viewer's script and the mutation report in one page; no '<' of the
// report can end its script.
TEST(HtmlReport, ViewerAndReportInOnePage) {
  if (!HasReportViewer()) GTEST_SKIP() << "built without the report viewer";
  const std::string page = Page(Collect({{"c", "x</script><!--.cases", 3, "", "TOP"}}, {AllAnswer("TOP")}));
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
  EXPECT_NE(std::string::npos, page.find("<title>locate-score: x&lt;/script&gt;&lt;!--.cases</title>"));
  const std::string set = "document.querySelector(\"mutation-test-report-app\").report = ";
  const std::size_t start = page.find(set);
  ASSERT_NE(std::string::npos, start);
  const std::size_t end = page.find(";\n</script>\n</body>\n</html>\n", start);
  ASSERT_NE(std::string::npos, end);
  const std::string value = page.substr(start + set.size(), end - start - set.size());
  EXPECT_EQ(std::string::npos, value.find('<'));
  EXPECT_EQ(std::string::npos, value.find('\n'));
  const Json report = Json::parse(value);
  EXPECT_EQ("2", report["schemaVersion"]);
  EXPECT_EQ(Json::parse(R"({"x</script><!--.cases": {"tests": [{"id": "0", "name": "c"}]}})"), report["testFiles"]);
  // Two scripts, each closed once: the viewer's and the one that sets the report.
  std::size_t closings = 0;
  for (std::size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) ++closings;
  EXPECT_EQ(2U, closings);
}

// Above the viewer, in the page's own markup, what the exit status says: the
// summary line, the runs not made and the wrong cases, each case by its name
// and place escaped as the text report writes them, then for the page.
TEST(HtmlReport, VerdictAboveTheViewer) {
  if (!HasReportViewer()) GTEST_SKIP() << "built without the report viewer";
  const std::string perfect = "exposed 13 of 13 faulty implementations";
  std::vector<CaseRuns> hostileRuns = {AllAnswer("TOP")};
  hostileRuns[0].Set(0, {"<b>", RunEnd::Exited, 0});
  const struct {
    const char* name;
    Results results;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  } rows[] = {
      {"wrong case",
       Fixture(),
       {"<section id=\"locate-score-verdict\" class=\"failing\">\n<p><b>exposed 5 of 13 faulty "
        "implementations · 5 cases, 1 wrong</b></p>\n<h2>Wrong cases</h2>\n"
        "<p>the reference does not give the expected answer:</p>\n<ul>\n"
        "<li><b>line-2</b> at <code>f:2</code>: input 0 0 10 5 3 2, expected OUTSIDE, the reference said "
        "INSIDE</li>\n</ul>\n<h2>Where the cases fall</h2>\n<svg "},
       {"Runs not made"}},
      {"incomplete",
       Incomplete(),
       {"<p><b>exposed 1 of 13 faulty implementations · 1 case, 0 wrong · incomplete: 1 run not made</b></p>\n"
        "<h2>Runs not made</h2>\n<p>the score is incomplete: it counts only the runs that were made.</p>\n"
        "<ul>\n<li><b>c</b> at <code>f:1</code>: implementation 5: not started: Resource temporarily "
        "unavailable</li>\n</ul>\n<h2>Where the cases fall</h2>\n<svg "},
       {"Wrong cases"}},
      {"markup and odd bytes in names",
       Collect({{"<i>&", "a\n\xff<.cases", 4, "1 & 2", "TOP"}}, std::move(hostileRuns)),
       {"<li><b>&lt;i&gt;&amp;</b> at <code>a\\n\\xFF&lt;.cases:4</code>: input 1 &amp; 2, expected TOP, "
        "the reference said &quot;&lt;b&gt;&quot;</li>"},
       {"<i>"}},
      {"nothing exposed", Collect({{"c", "f", 1, "", "TOP"}}, {AllAnswer("TOP")}),
       {"<section id=\"locate-score-verdict\" class=\"failing\">\n<p><b>exposed 0 of 13"},
       {"<h2>Wrong", "<h2>Runs"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string page = Page(row.results);
    const std::size_t body = page.find("<body>\n<section id=\"locate-score-verdict\"");
    ASSERT_NE(std::string::npos, body);
    const std::string verdict = page.substr(body, page.find("<mutation-test-report-app", body) - body);
    for (const std::string& shown : row.shown) EXPECT_NE(std::string::npos, page.find(shown)) << shown;
    for (const std::string& absent : row.absent) EXPECT_EQ(std::string::npos, verdict.find(absent)) << absent;
  }
  // A run whose exit status is 0 is not marked as failing.
  std::vector<TestCase> all;
  std::vector<CaseRuns> runs;
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    all.emplace_back(std::string("c").append(std::to_string(impl)), "f", impl, "", "TOP");
    runs.push_back(AllAnswer("TOP"));
    runs.back().Set(impl, {"LEFT", RunEnd::Exited, 0});
  }
  const std::string page = Page(Collect(std::move(all), std::move(runs)));
  EXPECT_NE(std::string::npos,
            page.find("<section id=\"locate-score-verdict\">\n<p><b>" + perfect + " · 13 cases, 0 wrong</b></p>\n"
                      "<h2>Where the cases fall</h2>\n<svg "));
}

// The viewer puts a test file's key in the page's address, which drops line
// ends and tabs and decodes '%': the keys are the names escaped as a case
// file writes them, '%' as \x25, one key a name, while the title keeps the
// names.
TEST(HtmlReport, ViewerKeysSafeInAnAddress) {
  if (!HasReportViewer()) GTEST_SKIP() << "built without the report viewer";
  const NamesAndKeys names = {
      {"line\nfeed.cases", "line\\nfeed.cases"}, {"tab\t.cases", "tab\\t.cases"},
      {"pct%41.cases", "pct\\x2541.cases"},    {"pct\\x2541.cases", "pct\\\\x2541.cases"},
      {"bad\xff.cases", "bad\\xFF.cases"},     {"bad\xfe.cases", "bad\\xFE.cases"},
      {"d/plain name.cases", "d/plain name.cases"}, {"caf\xc3\xa9.cases", "caf\xc3\xa9.cases"},
  };
  const std::string page = Page(OneCaseInEach(names));
  const Json report = ViewerReport(page);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(SortedKeys(names), TestFileKeys(report));
  EXPECT_NE(std::string::npos, page.find("<title>locate-score: line&#10;feed.cases, tab&#9;.cases, pct%41.cases"));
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
      cases.emplace_back("case-" + std::to_string(i), "many.cases", i + 1, "", "TOP");
      runs.push_back(AllAnswer(row.wrong ? "INSIDE" : "TOP"));
      if (!row.wrong && i % 3 == 0) runs.back().Set(4, {"", RunEnd::Exited, 0});
    }
    std::ostringstream out;
    WriteMarkdownReport(out, Collect(std::move(cases), std::move(runs)), {});
    const std::string markdown = out.str();
    EXPECT_LE(markdown.size(), kSummaryBudget);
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
      "- **implementations exposed by the same cases:** 1 and 13; 6 and 9\n"
      "\n"
      "#### Regions\n"
      "\n"
      "| region | cases | wrong | exposes |\n"
      "|---|---:|---:|---|\n"
      "| top-left | 1 | 0 | 1 13 |\n"
      "| top | 0 | 0 | none |\n"
      "| top-right | 0 | 0 | none |\n"
      "| left | 0 | 0 | none |\n"
      "| inside | 1 | 1 | none |\n"
      "| right | 2 | 0 | 4 6 9 |\n"
      "| bottom-left | 0 | 0 | none |\n"
      "| bottom | 0 | 0 | none |\n"
      "| bottom-right | 0 | 0 | none |\n"
      "| outside-above-left | 0 | 0 | none |\n"
      "| outside-above | 0 | 0 | none |\n"
      "| outside-above-right | 0 | 0 | none |\n"
      "| outside-left | 0 | 0 | none |\n"
      "| outside-right | 0 | 0 | none |\n"
      "| outside-below-left | 0 | 0 | none |\n"
      "| outside-below | 0 | 0 | none |\n"
      "| outside-below-right | 0 | 0 | none |\n"
      "| read-failed | 1 | 0 | none |\n"
      "| width-not-positive | 0 | 0 | none |\n"
      "| height-not-positive | 0 | 0 | none |\n"
      "\n"
      "#### What would expose the survivors\n"
      "\n"
      "- 2: the bottom-left corner check switched off, as if it had failed\n"
      "  - no probe of any region exposes it\n"
      "- 3: the left edge check switched off, as if it had failed\n"
      "  - `expose-3-left: 0 0 10 5 0 1 => LEFT`\n"
      "  - `expose-3-bottom: 0 0 10 5 1 5 => BOTTOM`\n"
      "- 5: the top-right corner check switched off, as if it had failed\n"
      "  - no probe of any region exposes it\n"
      "- 7: the bottom-right corner check switched off, as if it had failed\n"
      "  - no probe of any region exposes it\n"
      "- 8: the bottom edge check switched off, as if it had failed\n"
      "  - `expose-8-bottom: 0 0 10 5 5 5 => BOTTOM`\n"
      "- 10: the inside check switched off, as if it had failed\n"
      "  - no probe of any region exposes it\n"
      "- 11: the width \\<= 0 check switched off, as if it had failed\n"
      "  - no probe of any region exposes it\n"
      "- 12: the height \\<= 0 check switched off, as if it had failed\n"
      "  - no probe of any region exposes it\n",
      Written("markdown"));
}

TEST(MarkdownReport, CellsEscapeTableMarks) {
  Results results = Collect({{"c", "a|b*c", 3, "", "TOP"}}, {AllAnswer("TOP")});
  std::ostringstream out;
  WriteMarkdownReport(out, results, {});
  EXPECT_NE(std::string::npos, out.str().find("| c | a\\|b\\*c:3 |"));
}

// Fixture()'s results with each region's figures set by hand, as if the
// probes had run: survivors are 2 3 5 7 8 10 11 12, so of top's probes' 1
// and 2 only 2 is tagged, and every survivor on outside-below-right, whose
// probes expose all thirteen.
Results Mapped() {
  Results results = Fixture();
  results.probes.exposes.assign(Probes().size(), 0);
  for (const Region region : AllRegions()) results.regions.at(static_cast<std::size_t>(region)) = {.region = region};
  const auto set = [&](Region region, RegionRow row) {
    row.region = region;
    results.regions.at(static_cast<std::size_t>(region)) = row;
  };
  set(Region::Top, {.cases = 2, .exposes = 0b1, .wouldExpose = 0b11});
  set(Region::Inside, {.cases = 3, .wrong = 1});
  set(Region::Right, {.cases = 1, .wrong = 1, .exposes = 0b100000, .wouldExpose = 0b100000});
  set(Region::OutsideBelowRight, {.wouldExpose = 0x1FFF});
  set(Region::ReadFailed, {.cases = 1, .wouldExpose = (1U << 11) | (1U << 2)});
  return results;
}

// What the map draws of one region: its element's attributes, the survivors
// tagged inside it, and the element whole.
struct DrawnRegion {
  std::string cases;
  std::string wrong;
  std::vector<int> survivors;
  std::string element;
};

// The value of attribute `name` in the start tag at `at` of `svg`.
std::string Attribute(const std::string& svg, std::size_t at, std::string_view name) {
  const std::size_t tagEnd = svg.find('>', at);
  const std::string key = std::string(" ").append(name).append("=\"");
  const std::size_t start = svg.find(key, at);
  if (start == std::string::npos || start > tagEnd) return "(none)";
  const std::size_t value = start + key.size();
  return svg.substr(value, svg.find('"', value) - value);
}

// Every region element of `svg` by its name, each the <g> and all it holds.
std::map<std::string, std::vector<DrawnRegion>> DrawnRegions(const std::string& svg) {
  std::map<std::string, std::vector<DrawnRegion>> drawn;
  for (std::size_t at = svg.find("<g data-region="); at != std::string::npos; at = svg.find("<g data-region=", at + 1)) {
    std::size_t end = at;
    for (int depth = 0;;) {
      const std::size_t open = svg.find("<g", end + 1);
      const std::size_t close = svg.find("</g>", end + 1);
      if (close == std::string::npos) break;
      if (open < close) {
        ++depth;
        end = open;
      } else if (depth-- == 0) {
        end = close + 4;
        break;
      } else {
        end = close;
      }
    }
    DrawnRegion region{Attribute(svg, at, "data-cases"), Attribute(svg, at, "data-wrong"), {},
                       svg.substr(at, end - at)};
    for (std::size_t tag = region.element.find("data-survivor="); tag != std::string::npos;
         tag = region.element.find("data-survivor=", tag + 1)) {
      region.survivors.push_back(std::stoi(region.element.substr(tag + 15)));
    }
    drawn[Attribute(svg, at, "data-region")].push_back(std::move(region));
  }
  return drawn;
}

std::string Map(const Results& results) {
  std::ostringstream out;
  WriteMapReport(out, results, {});
  return out.str();
}

// One standalone SVG with all twenty regions once each, each with its cases,
// its wrong cases and a tag for each survivor its probes expose, no other;
// the summary line as its title.
TEST(MapReport, EveryRegionWithItsCasesAndSurvivors) {
  const std::string svg = Map(Mapped());
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "))
      << svg.substr(0, 200);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_NE(std::string::npos, svg.find(" viewBox=\"0 0 "));
  EXPECT_NE(std::string::npos,
            svg.find("\">\n<title id=\"locate-score-map-title\">exposed 5 of 13 faulty implementations · 5 cases, "
                     "1 wrong</title>\n"));
  const struct {
    Region region;
    std::string cases;
    std::string wrong;
    std::vector<int> survivors;
  } rows[] = {
      {Region::Top, "2", "0", {2}},
      {Region::Inside, "3", "1", {}},
      {Region::Right, "1", "1", {}},
      {Region::OutsideBelowRight, "0", "0", {2, 3, 5, 7, 8, 10, 11, 12}},
      {Region::ReadFailed, "1", "0", {3, 12}},
  };
  const auto drawn = DrawnRegions(svg);
  EXPECT_EQ(RegionCount, drawn.size());
  for (const Region region : AllRegions()) {
    const std::string name(RegionName(region));
    SCOPED_TRACE(name);
    ASSERT_EQ(1U, drawn.count(name));
    ASSERT_EQ(1U, drawn.at(name).size());
    const DrawnRegion& shown = drawn.at(name).front();
    const auto* row = std::find_if(std::begin(rows), std::end(rows), [&](const auto& r) { return r.region == region; });
    EXPECT_EQ(row == std::end(rows) ? "0" : row->cases, shown.cases);
    EXPECT_EQ(row == std::end(rows) ? "0" : row->wrong, shown.wrong);
    EXPECT_EQ(row == std::end(rows) ? std::vector<int>{} : row->survivors, shown.survivors);
  }
}

// The fill and stroke of the first shape in `element`.
std::pair<std::string, std::string> PaintOf(const std::string& element) {
  const std::size_t rect = element.find("<rect ");
  return {Attribute(element, rect, "fill"), Attribute(element, rect, "stroke")};
}

// A region is painted as the legend's swatch for what its cases expose:
// something, nothing, or no case there, and outlined as the wrong cases'
// swatch when it holds one.
TEST(MapReport, ShadedAsTheLegendSays) {
  const std::string svg = Map(Mapped());
  const std::size_t legendAt = svg.find("<g id=\"locate-score-map-legend\">");
  ASSERT_NE(std::string::npos, legendAt);
  const std::string legend = svg.substr(legendAt);
  // The swatch drawn just before the words of the legend's line.
  const auto swatch = [&](const std::string& words) {
    const std::size_t text = legend.find(">" + words + "</text>");
    EXPECT_NE(std::string::npos, text) << words;
    return PaintOf(legend.substr(legend.rfind("<rect ", text)));
  };
  const auto [exposing, exposingStroke] = swatch("its cases expose something");
  const auto [quiet, quietStroke] = swatch("its cases expose nothing");
  const auto [empty, emptyStroke] = swatch("no case falls here");
  const std::string wrong = swatch("holds a wrong case").second;
  EXPECT_EQ(4U, std::set<std::string>({exposing, quiet, empty, std::string("#ffffff")}).size());
  const struct {
    Region region;
    std::string fill;
    std::string stroke;
  } rows[] = {
      {Region::Top, exposing, exposingStroke},
      {Region::Inside, quiet, wrong},
      {Region::Right, exposing, wrong},
      {Region::ReadFailed, quiet, quietStroke},
      {Region::OutsideBelowRight, empty, emptyStroke},
      {Region::BottomLeft, empty, emptyStroke},
  };
  const auto drawn = DrawnRegions(svg);
  for (const auto& row : rows) {
    SCOPED_TRACE(RegionName(row.region));
    EXPECT_EQ(std::make_pair(row.fill, row.stroke), PaintOf(drawn.at(std::string(RegionName(row.region))).front().element));
  }
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string repeated;
  for (std::size_t k = 0; k < times; ++k) repeated += text;
  return repeated;
}

// Names of case files are escaped as a case file writes them, then for XML,
// and a long one keeps what fits of its end; nothing from outside reaches
// the drawing as markup.
TEST(MapReport, EscapesTheFilesItNames) {
  const struct {
    std::vector<std::string> files;
    std::string shown;
  } rows[] = {
      {{"<&\"'>.cases"}, ">cases of &lt;&amp;&quot;&apos;&gt;.cases</text>"},
      {{"line\nfeed\xff.cases"}, ">cases of line\\nfeed\\xFF.cases</text>"},
      {{"]]><x/>.cases", "b.cases", "c.cases"}, ">cases of ]]&gt;&lt;x/&gt;.cases and 2 files more</text>"},
      {{"a.cases", "<b>.cases"}, ">cases of a.cases and 1 file more</text>"},
      // A long name keeps its end, from a folder's slash where there is one.
      {{std::string("/").append(80, 'd') + "/deep/<name>.cases"}, ">cases of \xE2\x80\xA6/deep/&lt;name&gt;.cases</text>"},
      // Without a slash, cut between two characters.
      {{Repeated("\xC3\xA9", 40) + ".cases"}, ">cases of \xE2\x80\xA6" + Repeated("\xC3\xA9", 23) + ".cases</text>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    std::vector<TestCase> cases;
    std::vector<CaseRuns> runs;
    for (const std::string& file : row.files) {
      cases.emplace_back(std::string("c").append(std::to_string(cases.size())), file, 1, "0 0 10 5 0 0", "TOP-LEFT");
      runs.push_back(AllAnswer("TOP-LEFT"));
    }
    const std::string svg = Map(Collect(std::move(cases), std::move(runs)));
    EXPECT_NE(std::string::npos, svg.find(row.shown)) << svg.substr(0, 800);
    EXPECT_EQ(std::string::npos, svg.find("<x/>"));
    EXPECT_EQ(std::string::npos, svg.find("<b>"));
    EXPECT_EQ(std::string::npos, svg.find('\n' + std::string("feed")));
  }
}

// The page shows the map report's drawing inline, after the wrong cases and
// above the viewer, with where to add cases: each tagged region with its
// survivors, or nowhere when none survives.
TEST(HtmlReport, MapAboveTheViewer) {
  if (!HasReportViewer()) GTEST_SKIP() << "built without the report viewer";
  const std::string svg = Map(Mapped());
  const std::string drawing = svg.substr(svg.find("<svg "));
  const std::string page = Page(Mapped());
  const std::size_t at = page.find("</ul>\n<h2>Where the cases fall</h2>\n" + drawing +
                                   "<p><b>Where to add cases:</b> a case in a region tagged N would expose survivor N: "
                                   "top (2); outside-below-right (2, 3, 5, 7, 8, 10, 11, 12); read-failed (3, 12)."
                                   "</p>\n</section>\n");
  ASSERT_NE(std::string::npos, at);
  EXPECT_LT(page.find("<h2>Wrong cases</h2>"), at);
  EXPECT_LT(at, page.find("<mutation-test-report-app"));

  std::vector<TestCase> all;
  std::vector<CaseRuns> runs;
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    all.emplace_back(std::string("c").append(std::to_string(impl)), "f", impl, "", "TOP");
    runs.push_back(AllAnswer("TOP"));
    runs.back().Set(impl, {"LEFT", RunEnd::Exited, 0});
  }
  Results exposed = Collect(std::move(all), std::move(runs));
  exposed.regions.at(static_cast<std::size_t>(Region::Top)).wouldExpose = 0x1FFF;
  EXPECT_NE(std::string::npos,
            Page(exposed).find("</svg>\n<p><b>Where to add cases:</b> nowhere, no faulty implementation survives.</p>\n"));
  EXPECT_EQ(std::string::npos, Map(exposed).find("data-survivor"));

  // Without the probes run, where a case would expose a survivor is not known.
  Results unprobed = Mapped();
  unprobed.probes.exposes.clear();
  EXPECT_NE(std::string::npos,
            Page(unprobed).find("</svg>\n<p><b>Where to add cases:</b> not known: the probes were not run.</p>\n"));
  EXPECT_NE(std::string::npos, Map(unprobed).find(">tags: not known: the probes were not run</text>"));

  // A survivor no probe exposes is tagged nowhere.
  Results untagged = Mapped();
  for (RegionRow& row : untagged.regions) row.wouldExpose &= 0b1;
  EXPECT_NE(std::string::npos, Page(untagged).find("</svg>\n<p><b>Where to add cases:</b> not known: no probe of any "
                                                   "region exposes a survivor.</p>\n"));
  EXPECT_EQ(std::string::npos, Map(untagged).find("data-survivor"));
}

// A row a case, every way a run ends told in one word: a time-out, a crash,
// an exit status, output that is no position word, none at all.
TEST(CsvReport, ARowACase) {
  std::string head = "file,line,name,input,expected,reference,wrong,scored,region";
  for (int impl = 1; impl < ImplCount; ++impl) {
    head += ",impl" + std::to_string(impl) + ",impl" + std::to_string(impl) + "_exposes";
  }
  // The implementations' cells: each answering `word` without exposing, but for `others`.
  const auto runs = [](const std::string& word, const std::map<int, std::string>& others) {
    std::string cells;
    for (int impl = 1; impl < ImplCount; ++impl) {
      const bool exposes = others.contains(impl);
      cells += ',';
      cells += exposes ? others.at(impl) : word;
      cells += exposes ? ",true" : ",false";
    }
    return cells + "\r\n";
  };
  EXPECT_EQ(head + "\r\n" +
                "f,1,corner,0 0 10 5 0 0,TOP-LEFT,TOP-LEFT,false,true,top-left" +
                runs("TOP-LEFT", {{1, "LEFT"}, {13, "time-out"}}) +
                "f,2,line-2,0 0 10 5 3 2,OUTSIDE,INSIDE,true,true,inside" + runs("INSIDE", {}) +
                "g,10,edge,0 0 10 5 10 3,RIGHT,RIGHT,false,true,right" + runs("RIGHT", {{6, "crash"}, {9, "exit 1"}}) +
                "g,11,same,0 0 10 5 10 4,RIGHT,RIGHT,false,true,right" +
                runs("RIGHT", {{4, "other"}, {6, "none"}, {9, "none"}}) +
                "g,12,quiet,\\xFF,none,none,false,true,read-failed" + runs("none", {}),
            Written("csv"));
}

// What a case file brings into a row is escaped as a case file writes it,
// quoted where CSV needs it, and made text where a spreadsheet would run it.
TEST(CsvReport, EscapesWhatACaseFileBrings) {
  const struct {
    const char* what;
    TestCase testCase;
    std::string cells;  // file, line, name and input
  } rows[] = {
      {"a plain case as it is", {"c", "f.cases", 3, "0 0 10 5 0 0", "TOP-LEFT"}, "f.cases,3,c,0 0 10 5 0 0"},
      {"a comma and quotes, quoted and doubled", {"a,\"b\"", "x,y", 1, "0 0 10 5 0 0", "TOP-LEFT"},
       R"("x,y",1,"a,""b""",0 0 10 5 0 0)"},
      {"a name and an input starting as formulas, made text",
       {"=SUM(A1)", "@f", 1, "-1 0 10 5 0 0", "TOP-LEFT"}, "\"'@f\",1,\"'=SUM(A1)\",\"'-1 0 10 5 0 0\""},
      {"control bytes, blanks at the ends and bytes not UTF-8 escaped",
       {"t\tn", "a\nb\xff", 2, " 0\t0 10 5 0 0\r\n", ""}, R"(a\nb\xFF,2,t\tn,\s0\t0 10 5 0 0\r\n)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::ostringstream out;
    FindFormat("csv")->write(out, Collect({row.testCase}, {AllAnswer(std::string(row.testCase.Expected()))}), {});
    const std::string table = out.str();
    const std::size_t begin = table.find("\r\n") + 2;
    const std::string cells = table.substr(begin, row.cells.size() + 1);
    EXPECT_EQ(row.cells + ",", cells);
  }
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
      {"json", {summary, R"("complete": false)", R"("notMade": 1)", R"("end":"not-started")"}},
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
                "<p><b>" + summary + "</b></p>\n<h2>Runs not made</h2>\n",
                R"("status":"Pending","statusReason":"undecided: 1 run of it not made")"}},
      {"map", {"<title id=\"locate-score-map-title\">" + summary + "</title>"}},
      {"tap", {"not ok 1 - c at f:1 has runs not made\n  ---\n"
               "  message: \"the score is incomplete: it counts only the runs that were made\"\n"
               "  notMade: \"" + notMade + "\"\n  ...\n",
               "# " + summary + "\n"}},
      {"gradescope", {R"("output": ")" + summary + "\""}},
      {"csv", {",not-run,false,TOP,false,TOP,false,TOP,false,TOP,false,LEFT,true,"}},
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

// A case file whose name is not UTF-8 is scored by every format, alone and
// with --each, into a file and onto standard output, and named in each
// report: escaped (once, or again inside a TAP or JSON string), as U+FFFD or
// as it is. No temporary file is left.
TEST(EveryFormat, TakesANameThatIsNotUtf8) {
  const TempDir folder;
  const TempDir reports;
  const std::string bad = "bad\xff.cases";
  WriteFile(folder / bad, ReadFile(KNOWN_KILLS_PATH));
  const std::string summary = "exposed 4 of 13 faulty implementations · 7 cases, 1 wrong\n";
  const auto named = [](const std::string& report) {
    return report.find("bad\\xFF.cases") != std::string::npos ||
           report.find("bad\\\\xFF.cases") != std::string::npos ||
           report.find("bad\xEF\xBF\xBD.cases") != std::string::npos ||
           report.find("bad\xff.cases") != std::string::npos;
  };
  for (const ReportFormat& format : kReportFormats) {
    if (format.needsViewer && !HasReportViewer()) continue;
    for (const bool each : {false, true}) {
      if (each ? format.writeEach == nullptr : format.write == nullptr) continue;
      SCOPED_TRACE(std::string(format.name) + (each ? " --each" : ""));
      std::vector<std::string> args = {"--format", std::string(format.name)};
      if (each) {
        args.insert(args.end(), {"--each", folder.path});
      } else {
        args.push_back(folder / bad);
      }
      const Outcome onOutput = RunScore(args);
      EXPECT_EQ(3, onOutput.status) << onOutput.err;
      EXPECT_TRUE(onOutput.err.empty() || onOutput.err.ends_with(summary) || each) << onOutput.err;
      EXPECT_TRUE(named(onOutput.out));
      args.insert(args.end(), {"-o", reports / "report"});
      const Outcome toFile = RunScore(args);
      EXPECT_EQ(3, toFile.status) << toFile.err;
      EXPECT_EQ("", toFile.err);
      EXPECT_EQ(std::vector<std::string>{"report"}, NamesIn(reports.path));
      EXPECT_TRUE(named(ReadFile(reports / "report")));
      if (format.name == "json" || format.name == "mutation-report" || format.name == "gradescope") {
        EXPECT_TRUE(Json::accept(ReadFile(reports / "report")));
      }
    }
  }
}

// A writer that throws leaves an earlier report as it was and no temporary
// file, and is told as what failed, wherever the report goes.
TEST(ReportFile, WriterThatThrowsLeavesNothing) {
  const TempDir dir;
  WriteFile(dir / "report", "earlier\n");
  const auto throwing = [](std::ostream& out) {
    out << std::string(100'000, 'x');
    throw std::runtime_error("no such report");
  };
  ReportFile file(dir / "report");
  ASSERT_TRUE(file.Prepare());
  std::ostringstream unused;
  const auto writeThrowing = [&](std::size_t, std::ostream& out) { throwing(out); };
  EXPECT_EQ(std::vector<std::string>{"cannot write " + (dir / "report") + ": no such report"},
            WriteReportFiles({&file, 1}, unused, writeThrowing));
  EXPECT_EQ("earlier\n", ReadFile(dir / "report"));
  EXPECT_EQ(std::vector<std::string>{"report"}, NamesIn(dir.path));
  EXPECT_EQ("", unused.str());

  ReportFile standardOutput(std::nullopt);
  ASSERT_TRUE(standardOutput.Prepare());
  std::ostringstream out;
  EXPECT_EQ(std::vector<std::string>{"cannot write standard output: no such report"},
            WriteReportFiles({&standardOutput, 1}, out, writeThrowing));
}

// The autograder's tests of the incomplete score: implementation 5 is
// undecided, with no status and its output saying so, not failed.
TEST(GradescopeReport, UndecidedIsNeitherPassedNorFailed) {
  std::ostringstream out;
  WriteGradescopeReport(out, Incomplete(), {});
  const Json tests = Json::parse(out.str())["tests"];
  const struct {
    int impl;
    std::optional<std::string> status;
    int score;
    std::string output;
  } rows[] = {
      {10, "passed", 1, "exposed by c"},
      {1, "failed", 0, "not exposed by any valid case"},
      {5, std::nullopt, 0,
       "undecided: 1 run of it not made; the score is incomplete: it counts only the runs that were made"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.impl);
    const Json& test = tests.at(static_cast<std::size_t>(row.impl - 1));
    EXPECT_EQ(row.status, test.contains("status") ? std::optional(test["status"].get<std::string>()) : std::nullopt);
    EXPECT_EQ(row.score, test["score"]);
    EXPECT_EQ(1, test["max_score"]);
    EXPECT_EQ(row.output, test["output"]);
  }
}

// An autograder refuses results over 64 to 100 KiB: each listing names ten
// and counts the rest, each output is cut to its share, whatever the names.
TEST(GradescopeReport, WithinWhatAnAutograderTakes) {
  Results malformed;
  for (std::size_t line = 1; line <= 30; ++line) malformed.errors.push_back({"m.cases", line, "no '=>'"});
  Results longNames = Many(20, "INSIDE");
  for (TestCase& c : longNames.cases) c = {c.Name() + std::string(100'000, '\x01'), c.File(), c.Line(), c.Input(), c.Expected()};
  const struct {
    const char* name;
    Results results;
    std::string present;
  } rows[] = {
      {"thirty wrong cases", Many(30, "INSIDE"),
       "case-9 at many.cases:10: input 0 0 10 5 5 0, expected TOP, the reference said INSIDE\n"
       "and 20 cases more; the JSON report lists them all\n"},
      {"thirty malformed lines", std::move(malformed),
       "m.cases:10: no '=>'\nand 20 errors more; locate-score's standard error lists them all\nnothing run: "},
      {"wrong cases of names of 100,000 control bytes", std::move(longNames), "case-0\\x01\\x01"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream out;
    WriteGradescopeReport(out, row.results, {});
    EXPECT_LE(out.str().size(), std::size_t{100} * 1024);
    const Json results = Json::parse(out.str());
    std::string outputs = results["output"];
    for (const Json& test : results["tests"]) outputs += test["output"].get<std::string>();
    EXPECT_NE(std::string::npos, outputs.find(row.present)) << outputs.substr(0, 2000);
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

// The status of several rows is the worst row's: a weak score, a wrong case,
// an incomplete score, a malformed file, a row not read, from the least to the
// worst; no row at all is no success, as no case is not.
TEST(EachRow, WorstStatusOfTheFiles) {
  using enum ExitStatus;
  const struct {
    std::vector<ExitStatus> statuses;
    ExitStatus worst;
  } rows[] = {
      {{}, TooFewExposed},
      {{Success}, Success},
      {{Success, TooFewExposed, Success}, TooFewExposed},
      {{TooFewExposed, WrongCase}, WrongCase},
      {{WrongCase, Incomplete, TooFewExposed}, Incomplete},
      {{Incomplete, NotScored, WrongCase}, NotScored},
      {{NotScored, Error, Incomplete}, Error},
      {{Error, NotScored}, Error},
  };
  for (const auto& row : rows) {
    std::vector<FileResults> files;
    for (const ExitStatus status : row.statuses) files.push_back({"f", "", {}, status});
    EXPECT_EQ(row.worst, WorstStatus(files)) << testing::PrintToString(row.statuses);
  }
}

// A row whose files were all read but hold a malformed line is not scored
// (the student's fault); one with a file or folder not read is an error (the
// batch's), whatever else is wrong with it.
TEST(EachRow, StatusOfARowNotScored) {
  const struct {
    const char* name;
    std::vector<CaseError> errors;
    ExitStatus status;
  } rows[] = {
      {"a malformed line", {{"f", 3, "no '=>'"}}, ExitStatus::NotScored},
      {"a line too long, then a name twice", {{"f", 9, "line longer"}, {"g", 2, "'a' already names"}},
       ExitStatus::NotScored},
      {"a file not read", {{"f", 0, "cannot read: Permission denied"}}, ExitStatus::Error},
      {"a malformed line and a file not read", {{"f", 1, "no '=>'"}, {"g", 0, "cannot read: a FIFO"}},
       ExitStatus::Error},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.status, NotScoredStatus(row.errors));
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
                "  implementations exposed by the same cases: 1 and 13; 6 and 9\n"
                "\n"
                "regions:\n"
                "  region                 cases  wrong  exposes\n"
                "  top-left                   1      0  1 13\n"
                "  top                        0      0  none\n"
                "  top-right                  0      0  none\n"
                "  left                       0      0  none\n"
                "  inside                     1      1  none\n"
                "  right                      2      0  4 6 9\n"
                "  bottom-left                0      0  none\n"
                "  bottom                     0      0  none\n"
                "  bottom-right               0      0  none\n"
                "  outside-above-left         0      0  none\n"
                "  outside-above              0      0  none\n"
                "  outside-above-right        0      0  none\n"
                "  outside-left               0      0  none\n"
                "  outside-right              0      0  none\n"
                "  outside-below-left         0      0  none\n"
                "  outside-below              0      0  none\n"
                "  outside-below-right        0      0  none\n"
                "  read-failed                1      0  none\n"
                "  width-not-positive         0      0  none\n"
                "  height-not-positive        0      0  none\n"
                "\n"
                "what would expose the survivors:\n"
                "  2: the bottom-left corner check switched off, as if it had failed\n"
                "    no probe of any region exposes it\n"
                "  3: the left edge check switched off, as if it had failed\n"
                "    expose-3-left: 0 0 10 5 0 1 => LEFT\n"
                "    expose-3-bottom: 0 0 10 5 1 5 => BOTTOM\n"
                "  5: the top-right corner check switched off, as if it had failed\n"
                "    no probe of any region exposes it\n"
                "  7: the bottom-right corner check switched off, as if it had failed\n"
                "    no probe of any region exposes it\n"
                "  8: the bottom edge check switched off, as if it had failed\n"
                "    expose-8-bottom: 0 0 10 5 5 5 => BOTTOM\n"
                "  10: the inside check switched off, as if it had failed\n"
                "    no probe of any region exposes it\n"
                "  11: the width <= 0 check switched off, as if it had failed\n"
                "    no probe of any region exposes it\n"
                "  12: the height <= 0 check switched off, as if it had failed\n"
                "    no probe of any region exposes it\n",
            out.str());
}

}  // namespace

}  // namespace locate_score
