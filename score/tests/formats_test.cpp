// Tests of the machine reports on hand-made runs with known kills: the JSON
// parsed back, the mutation report's mutants and tests, the TAP stream and the
// Markdown as written.
#include "score/report_formats.h"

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

#include "score/locator_checks.h"

namespace locate_score {

namespace {

using Json = nlohmann::json;

CaseRuns AllAnswer(const std::string& word) {
  CaseRuns runs;
  for (RunResult& run : runs) run = {word, RunEnd::Exited, 0};
  return runs;
}

// corner exposes 1 by its word and 13 by a time-out; line-2 is wrong; edge
// exposes 6 by a crash and 9 by an exit status; same exposes 4 by bytes that
// are not UTF-8, and 6 and 9, so edge lies within it; quiet, whose input is
// not UTF-8, exposes nothing.
Results Fixture() {
  std::vector<TestCase> cases = {
      {"corner", "f", 1, "0 0 10 5 0 0", "TOP-LEFT"},
      {"line-2", "f", 2, "0 0 10 5 3 2", "OUTSIDE"},
      {"edge", "g", 10, "0 0 10 5 10 3", "RIGHT"},
      {"same", "g", 11, "0 0 10 5 10 4", "RIGHT"},
      {"quiet", "g", 12, "\xff", ""},
  };
  std::vector<CaseRuns> runs = {AllAnswer("TOP-LEFT"), AllAnswer("INSIDE"), AllAnswer("RIGHT"),
                                AllAnswer("RIGHT"), AllAnswer("")};
  runs[0][1].output = "LEFT";
  runs[0][13] = {"", RunEnd::TimedOut, 0};
  runs[2][6] = {"", RunEnd::Signalled, 11};
  runs[2][9] = {"RIGHT", RunEnd::Exited, 1};
  runs[3][4].output = "\xfe";
  runs[3][6].output = "";
  runs[3][9].output = "";
  return Collect(std::move(cases), std::move(runs));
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
  EXPECT_EQ(Json::parse(R"({"implementation": 13, "output": "", "end": "timed-out", "code": 0,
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
      "TAP version 14\n"
      "1..5\n"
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
  runs[0][5] = {"", RunEnd::NotStarted, EAGAIN};
  runs[0][10].output = "LEFT";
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
      {"tap", {"not ok 1 - c at f:1 has runs not made\n  ---\n"
               "  message: \"the score is incomplete: it counts only the runs that were made\"\n"
               "  notMade: \"" + notMade + "\"\n  ...\n",
               "# " + summary + "\n"}},
  };
  const Results results = Incomplete();
  for (const ReportFormat& format : kReportFormats) {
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
