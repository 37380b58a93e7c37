// The json format's two schemas: schema 1 as locate-score 1 wrote it, byte
// for byte; schema 2, the default, its marks read back to the runs they stand
// for, its cases small, and merge writing either as the single run does.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/cases/case_file.h"
#include "score/reports/report_formats.h"
#include "score/scoring/results.h"
#include "score/tests/score_run.h"

namespace locate_score {

namespace {

using Json = nlohmann::json;

struct GoldenCase {
  const char* name;
  const char* cases;   // in examples/, given on standard input
  const char* golden;  // in score/tests/json/, as locate-score 1.0.0 wrote it
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class SchemaOne : public testing::TestWithParam<GoldenCase> {};

// The very bytes locate-score 1.0.0 wrote, but for the version that writes them.
TEST_P(SchemaOne, IsTheDocumentOfLocateScoreOne) {
  const GoldenCase& c = GetParam();
  std::string golden = ReadFile(std::string(TEST_PROGRAMS_DIR) + "/json/" + c.golden);
  const std::string oldVersion = R"("version": "1.0.0")";
  const std::size_t at = golden.find(oldVersion);
  ASSERT_NE(std::string::npos, at);
  golden.replace(at, oldVersion.size(), R"("version": ")" LOCATE_SCORE_VERSION "\"");
  const std::string cases = ReadFile(std::string(EXAMPLES_DIR) + "/" + c.cases);
  const Outcome written = RunScore({"--json-schema", "1", "--format", "json", "-"}, cases);
  EXPECT_EQ(golden, written.out) << written.err;
}

INSTANTIATE_TEST_SUITE_P(Examples, SchemaOne,
                         testing::Values(GoldenCase{"AllThirteen", "all-thirteen.cases", "all-thirteen.json"},
                                         GoldenCase{"Careless", "careless.cases", "careless.json"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct MarkedRun {
  const char* what = "";
  RunResult run;
  char mark = 0;
};

// Every mark, and every kind of run spelled out beside the marks.
const MarkedRun kMarkedRuns[] = {
    {"OUTSIDE written", {"OUTSIDE"}, 'a'},
    {"INSIDE written", {"INSIDE"}, 'b'},
    {"TOP-LEFT written", {"TOP-LEFT"}, 'c'},
    {"TOP-RIGHT written", {"TOP-RIGHT"}, 'd'},
    {"BOTTOM-LEFT written", {"BOTTOM-LEFT"}, 'e'},
    {"BOTTOM-RIGHT written", {"BOTTOM-RIGHT"}, 'f'},
    {"LEFT written", {"LEFT"}, 'g'},
    {"RIGHT written", {"RIGHT"}, 'h'},
    {"TOP written", {"TOP"}, 'i'},
    {"BOTTOM written", {"BOTTOM"}, 'j'},
    {"ERROR written", {"ERROR"}, 'k'},
    {"nothing written", {""}, '-'},
    {"a word and a line end written", {"TOP\n"}, '*'},
    {"a crash", {"LEFT", RunEnd::Signalled, 11}, '*'},
    {"a time-out", {"", RunEnd::TimedOut, 0}, '*'},
    {"a word, then exit status 3", {"RIGHT", RunEnd::Exited, 3}, '*'},
    {"output over the cap", {std::string(kKeptOutput, 'x'), RunEnd::OutputCapped, 0, kOutputCap - kKeptOutput}, '*'},
    {"a long output, then exit status 0", {std::string(kKeptOutput, 'y'), RunEnd::Exited, 0, 5}, '*'},
    {"a run not started", {"", RunEnd::NotStarted, 11}, '*'},
};
constexpr std::size_t kRunKinds = std::size(kMarkedRuns);

// The runs of a case of schema 2, read as its documentation tells: a letter
// the position word it stands for, - nothing written, * the next of
// "otherRuns".
std::vector<RunResult> ReadRuns(const Json& testCase) {
  static const char* const kWords[] = {"OUTSIDE", "INSIDE", "TOP-LEFT", "TOP-RIGHT", "BOTTOM-LEFT", "BOTTOM-RIGHT",
                                       "LEFT",    "RIGHT",  "TOP",      "BOTTOM",    "ERROR"};
  static const std::pair<const char*, RunEnd> kEnds[] = {{"exited", RunEnd::Exited},
                                                         {"signalled", RunEnd::Signalled},
                                                         {"timed-out", RunEnd::TimedOut},
                                                         {"output-capped", RunEnd::OutputCapped},
                                                         {"not-started", RunEnd::NotStarted}};
  std::vector<RunResult> runs;
  std::size_t next = 0;
  for (const char mark : testCase["runs"].get<std::string>()) {
    if (mark != '*') {
      runs.push_back({mark == '-' ? "" : kWords[mark - 'a']});
      continue;
    }
    const Json& other = testCase["otherRuns"][next++];
    EXPECT_EQ(runs.size(), other["implementation"].get<std::size_t>());
    RunResult run{other["output"].get<std::string>()};
    run.droppedBytes = other["outputBytes"].get<std::size_t>() - run.output.size();
    for (const auto& [name, end] : kEnds) {
      if (other["end"] == name) run.end = end;
    }
    run.code = other["code"].get<int>();
    runs.push_back(run);
  }
  EXPECT_EQ(next, testCase.value("otherRuns", Json::array()).size()) << "runs in otherRuns that no mark tells of";
  return runs;
}

// Case k holds run kind (k + impl) % kRunKinds at each implementation, so
// that every kind stands at every implementation and beside every other.
Results EveryKindOfRun() {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  for (std::size_t k = 0; k < kRunKinds; ++k) {
    cases.emplace_back(std::to_string(k), "f", k + 1, "0 0 10 5 0 0", "TOP-LEFT");
    CaseRuns& caseRuns = runs.emplace_back();
    for (std::size_t impl = 0; impl < ImplCount; ++impl) caseRuns.Set(impl, kMarkedRuns[(k + impl) % kRunKinds].run);
  }
  return Collect(std::move(cases), std::move(runs));
}

TEST(SchemaTwo, MarksReadBackToTheRuns) {
  std::ostringstream out;
  FindFormat("json")->write(out, EveryKindOfRun(), {});
  const Json document = Json::parse(out.str());
  EXPECT_EQ(2, document["schemaVersion"]);
  ASSERT_EQ(kRunKinds, document["cases"].size());
  for (std::size_t k = 0; k < kRunKinds; ++k) {
    const Json& testCase = document["cases"][k];
    const std::vector<RunResult> read = ReadRuns(testCase);
    ASSERT_EQ(ImplCount, read.size());
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      const MarkedRun& want = kMarkedRuns[(k + impl) % kRunKinds];
      SCOPED_TRACE(testing::Message() << want.what << " by implementation " << impl);
      EXPECT_EQ(want.mark, testCase["runs"].get<std::string>()[impl]);
      EXPECT_EQ(std::tie(want.run.output, want.run.end, want.run.code, want.run.droppedBytes),
                std::tie(read[impl].output, read[impl].end, read[impl].code, read[impl].droppedBytes));
    }
  }
}

// Each case on a line of its own, without blanks, as are the rows of the
// matrix; the rest laid out as schema 1 lays it out.
TEST(SchemaTwo, CasesAndRowsOnALineEach) {
  const Results results = EveryKindOfRun();
  std::ostringstream compact;
  FindFormat("json")->write(compact, results, {});
  std::istringstream lines(compact.str());
  std::size_t caseLines = 0;
  std::size_t rowLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(R"(    {"index":)")) ++caseLines;
    if (!line.starts_with("      [true") && !line.starts_with("      [false")) continue;
    ++rowLines;
    EXPECT_EQ(std::string::npos, line.find(' ', 6)) << line;
  }
  EXPECT_EQ(kRunKinds, caseLines);
  EXPECT_EQ(kRunKinds, rowLines);
  std::ostringstream full;
  FindFormat("json")->write(full, results, {.jsonSchema = JsonSchema::Full});
  Json compactDocument = Json::parse(compact.str());
  Json fullDocument = Json::parse(full.str());
  compactDocument.erase("cases");
  fullDocument.erase("cases");
  compactDocument["schemaVersion"] = 1;
  EXPECT_EQ(fullDocument, compactDocument);
}

// A hundred thousand cases take at most 400 bytes each; --json-schema 2 is
// the default.
TEST(SchemaTwo, AtMostFourHundredBytesACase) {
  constexpr std::size_t kCases = 100000;
  const Outcome cases = RunProcess(BENCH_CASES_PATH, {std::to_string(kCases)}, "");
  ASSERT_EQ(0, cases.status) << cases.err;
  const Outcome byDefault = RunScore({"--min-exposed", "0", "--format", "json", "-"}, cases.out);
  const Outcome asked = RunScore({"--min-exposed", "0", "--json-schema", "2", "--format", "json", "-"}, cases.out);
  ASSERT_EQ(0, byDefault.status) << byDefault.err;
  EXPECT_LE(byDefault.out.size(), 400 * kCases);
  EXPECT_TRUE(byDefault.out == asked.out);
  EXPECT_EQ(kCases, Json::parse(byDefault.out)["cases"].size());
}

// merge writes each schema as the single run writes it, from parts of either.
TEST(SchemaTwo, MergeWritesEachSchemaAsTheSingleRun) {
  const TempDir dir;
  const std::string cases = std::string(EXAMPLES_DIR) + "/all-thirteen.cases";
  for (const char* part : {"1", "2"}) {
    const Outcome written = RunScore({"--shard", std::string(part) + "/2", "-o", dir / part, cases});
    ASSERT_EQ(0, written.status) << written.err;
  }
  for (const char* schema : {"1", "2"}) {
    SCOPED_TRACE(std::string("schema ") + schema);
    const Outcome single = RunScore({"--json-schema", schema, "--format", "json", cases});
    const Outcome merged = RunScore({"merge", "--json-schema", schema, "--format", "json", dir / "1", dir / "2"});
    EXPECT_EQ(0, merged.status) << merged.err;
    EXPECT_TRUE(single.out.starts_with(std::string("{\n  \"schemaVersion\": ") + schema + ",\n")) << single.out;
    EXPECT_TRUE(single.out == merged.out);
  }
}

TEST(JsonSchemaOption, TakesOneOrTwo) {
  for (const char* value : {"0", "3", "", "1.0", "two", "01"}) {
    SCOPED_TRACE(value);
    const Outcome outcome = RunScore({"--json-schema", value, "--format", "json", "-"}, "");
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("locate-score: --json-schema takes 1 or 2, not " + Quoted(value), FirstLine(outcome.err));
  }
}

}  // namespace

}  // namespace locate_score
