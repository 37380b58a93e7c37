// The streamed JSON of the json, mutation-report and html formats gives the
// bytes of documents built whole and dumped by nlohmann-json: its strings on
// seeded random bytes, and whole reports on the examples and on seeded random
// runs with odd bytes in every name, input and output; and the parts of a
// run give such runs back whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/part.h"
#include "score/reports/part_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/run/in_process_pool.h"
#include "score/scoring/each.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"
#include "tests/support/temp_dir.h"

namespace locate_score {

namespace {

using Tree = nlohmann::ordered_json;

std::string Dumped(const Tree& value, int indent) {
  return value.dump(indent, ' ', false, Tree::error_handler_t::replace);
}

// Bytes a report may meet: plain text, the characters JSON escapes, '<',
// well-formed characters of every length, and every kind of ill-formed
// sequence (stray and missing continuations, overlong forms, surrogates,
// beyond U+10FFFF, bytes no UTF-8 has).
const std::vector<std::string> kPieces = {
    "a",        "Z",        "0",    " ",    "=>",   "\"",   "\\",   "/",    "<",    "</script>", "\x7f",
    "\n",       "\r",       "\t",   "\b",   "\f",   "\x01", "\x1b", "\x1f", std::string(1, '\0'),
    "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xef\xbf\xbd", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf",
    "\x80",     "\xbf",     "\xc0", "\xc1", "\xc2", "\xdf", "\xe0", "\xe0\x80", "\xe0\xa0", "\xed",
    "\xed\xa0\x80", "\xef", "\xf0", "\xf0\x80", "\xf0\x90", "\xf4", "\xf4\x90", "\xf5", "\xfe", "\xff",
};

// Up to `most` pieces, chosen by `random`.
std::string OddBytes(std::mt19937& random, std::size_t most) {
  std::string bytes;
  const std::size_t count = std::uniform_int_distribution<std::size_t>(0, most)(random);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  for (std::size_t k = 0; k < count; ++k) bytes += kPieces[piece(random)];
  return bytes;
}

// Each ill-formed sequence is one U+FFFD up to the byte that does not fit it,
// which is read again.
TEST(JsonString, EscapesAndReplacesAsNlohmann) {
  const std::string fffd = "\xef\xbf\xbd";
  const struct {
    std::string bytes;
    std::string quoted;
  } rows[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"\xff\xfe", "\"" + fffd + fffd + "\""},
      {"\xe2\x82" "A", "\"" + fffd + "A\""},
      {"\xe0\x80", "\"" + fffd + fffd + "\""},
      {"\xed\xa0\x80", "\"" + fffd + fffd + fffd + "\""},
      {"\xc3\xc3\xa9", "\"" + fffd + "\xc3\xa9\""},
      {"\xf4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
      {"\xf0\x9f\x98", "\"" + fffd + "\""},
      {"\xf0\x9f\x98\"", "\"" + fffd + R"(\"")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.quoted);
    EXPECT_EQ(row.quoted, JsonString(row.bytes));
    EXPECT_EQ(Dumped(Tree(row.bytes), -1), JsonString(row.bytes));
  }

  std::mt19937 random(20);
  for (int k = 0; k < 20000; ++k) {
    const std::string bytes = OddBytes(random, 12);
    const std::string expected = Dumped(Tree(bytes), -1);
    ASSERT_EQ(expected, JsonString(bytes)) << "for the bytes " << testing::PrintToString(bytes);
    // Inside a page's script no '<' is left to close it.
    std::string script;
    AppendJsonString(script, bytes, true);
    std::string lessEscaped;
    for (const char c : expected) lessEscaped += c == '<' ? std::string("\\u003c") : std::string(1, c);
    ASSERT_EQ(lessEscaped, script) << "for the bytes " << testing::PrintToString(bytes);
  }
}

// The documents as the reports built them whole before they were streamed.
Tree ReferenceRun(const RunResult& run, std::size_t impl, bool exposes) {
  return {
      {"implementation", impl},           {"output", run.output}, {"outputBytes", run.OutputLength()},
      {"end", WordingOf(run.end).jsonName}, {"code", run.code},     {"answer", DescribeAnswer(run)},
      {"exposes", exposes},
  };
}

Tree ReferenceCase(const Results& results, std::size_t index) {
  const TestCase& testCase = results.cases[index];
  const CaseScore& row = results.score.cases[index];
  const CaseRuns& runs = results.runs[index];
  std::vector<int> exposes;
  Tree runList = Tree::array();
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    if (row.exposes[impl]) exposes.push_back(static_cast<int>(impl));
    runList.push_back(ReferenceRun(runs[impl], impl, row.exposes[impl]));
  }
  return {
      {"index", index},
      {"name", testCase.name},
      {"file", testCase.file},
      {"line", testCase.line},
      {"input", testCase.input},
      {"expected", testCase.expected},
      {"reference", runs[0].output},
      {"referenceAnswer", DescribeAnswer(runs[0])},
      {"wrong", row.verdict == CaseVerdict::Wrong},
      {"scored", row.verdict != CaseVerdict::Unscored},
      {"exposes", exposes},
      {"runs", std::move(runList)},
  };
}

Tree ReferenceJson(const Results& results) {
  const Score& score = results.score;
  std::vector<int> exposed;
  Tree implementations = Tree::array();
  for (int impl = 1; impl < ImplCount; ++impl) {
    const bool isExposed = results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed;
    if (isExposed) exposed.push_back(impl);
    implementations.push_back({{"number", impl},
                               {"check", CheckName(impl)},
                               {"exposed", isExposed},
                               {"exposedBy", CasesExposing(score, impl)}});
  }
  Tree cases = Tree::array();
  Tree rows = Tree::array();
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    cases.push_back(ReferenceCase(results, i));
    Tree marks = Tree::array();
    for (std::size_t impl = 1; impl < ImplCount; ++impl) marks.push_back(score.cases[i].exposes[impl]);
    rows.push_back(std::move(marks));
  }
  Tree faulty = Tree::array();
  for (int impl = 1; impl < ImplCount; ++impl) faulty.push_back(impl);
  const Analysis& analysis = results.analysis;
  Tree redundant = Tree::array();
  for (const RedundantCase& r : analysis.redundant) redundant.push_back({{"case", r.index}, {"within", r.within}});
  Tree only = Tree::array();
  for (const OnlyExposer& e : analysis.onlyExposers) {
    only.push_back({{"case", e.index}, {"implementations", e.implementations}});
  }
  const auto numbers = [](ExposureMask mask) {
    Tree list = Tree::array();
    for (int impl = 1; impl < ImplCount; ++impl) {
      if ((mask & (1U << (impl - 1))) != 0) list.push_back(impl);
    }
    return list;
  };
  Tree regions = Tree::array();
  for (const RegionRow& row : results.regions) {
    regions.push_back({{"name", RegionName(row.region)},
                       {"cases", row.cases},
                       {"wrong", row.wrong},
                       {"exposes", numbers(row.exposes)},
                       {"wouldExpose", numbers(row.wouldExpose)}});
  }
  return {
      {"schemaVersion", 1},
      {"program", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"summary",
       {{"line", SummaryLine(score)},
        {"cases", score.cases.size()},
        {"valid", ValidCount(score)},
        {"wrong", score.wrongCount},
        {"complete", score.notMadeCount == 0},
        {"notMade", score.notMadeCount},
        {"faulty", FaultyCount},
        {"exposed", score.exposedCount},
        {"exposedImplementations", exposed},
        {"survivingImplementations", Surviving(score)}}},
      {"implementations", std::move(implementations)},
      {"cases", std::move(cases)},
      {"matrix", {{"implementations", std::move(faulty)}, {"rows", std::move(rows)}}},
      {"analyses",
       {{"exposingNothing", analysis.exposingNothing},
        {"redundant", std::move(redundant)},
        {"onlyExposers", std::move(only)},
        {"smallestSet", analysis.smallestSet},
        {"sameCases", analysis.sameCases}}},
      {"regions", std::move(regions)},
  };
}

Tree ReferenceMutant(const Results& results, int impl) {
  const std::vector<std::size_t> killers = CasesExposing(results.score, impl);
  std::vector<std::string> killedBy;
  killedBy.reserve(killers.size());
  for (const std::size_t i : killers) killedBy.push_back(std::to_string(i));
  std::vector<std::string> coveredBy;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) coveredBy.push_back(std::to_string(i));
  }
  const ImplVerdict verdict = results.verdicts[ImplIndex(impl)];
  std::string reason = coveredBy.empty() ? "no valid case" : NoCaseExposes("it");
  if (verdict == ImplVerdict::Undecided) reason = UndecidedWords(results.runsNotMade[ImplIndex(impl)]);
  if (verdict == ImplVerdict::Exposed) {
    const TestCase& first = results.cases[killers.front()];
    reason = CaseAt(first) + " expects " + std::string(ExpectedAnswer(first)) + ", " + ImplementationWords(impl) +
             " said " + DescribeAnswer(results.runs[killers.front()][ImplIndex(impl)]);
  }
  const char* status = verdict == ImplVerdict::Exposed     ? "Killed"
                       : verdict == ImplVerdict::Undecided ? "Pending"
                                                           : "Survived";
  const CheckPlace place = FindCheck(LocatorSource(), impl).value_or(CheckPlace{1, 1, 2});
  return {
      {"id", std::to_string(impl)},
      {"mutatorName", std::string(CheckName(impl))},
      {"description", ImplementationWords(impl) + ": " + CheckSwitchedOff(impl)},
      {"replacement", "false"},
      {"location",
       {{"start", {{"line", place.line}, {"column", place.column}}},
        {"end", {{"line", place.line}, {"column", place.endColumn}}}}},
      {"status", status},
      {"statusReason", reason},
      {"killedBy", killedBy},
      {"coveredBy", coveredBy},
      {"testsCompleted", coveredBy.size()},
  };
}

// The page's key of a case file: escaped as a case file writes it, '%' too.
std::string PageKey(const std::string& file) {
  std::string key;
  for (const char c : EscapeInput(file)) key += c == '%' ? std::string("\\x25") : std::string(1, c);
  return key;
}

Tree ReferenceMutation(const Results& results, bool forPage) {
  Tree mutants = Tree::array();
  for (int impl = 1; impl < ImplCount; ++impl) mutants.push_back(ReferenceMutant(results, impl));
  Tree testFiles = Tree::object();
  for (const std::vector<std::size_t>& file : results.caseFiles) {
    const std::string& name = results.cases[file.front()].file;
    Tree tests = Tree::array();
    for (const std::size_t i : file) {
      Tree test = {{"id", std::to_string(i)}, {"name", results.cases[i].name}};
      if (!forPage) test["location"] = {{"start", {{"line", results.cases[i].line}, {"column", 1}}}};
      tests.push_back(std::move(test));
    }
    testFiles[forPage ? PageKey(name) : EscapeInput(name)] = {{"tests", std::move(tests)}};
  }
  return {
      {"schemaVersion", "2"},
      {"thresholds", {{"high", 100}, {"low", 80}}},
      {"framework", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"files", {{"locator/locator.cpp", {{"language", "cpp"}, {"source", LocatorSource()}, {"mutants", mutants}}}}},
      {"testFiles", std::move(testFiles)},
  };
}

// The document on one line without blanks between its tokens, each '<' in a
// string as \u003c.
std::string OneLine(const std::string& document) {
  std::string value;
  bool inString = false;
  bool escaped = false;
  for (const char c : document) {
    if (!inString) {
      if (c == ' ' || c == '\n') continue;
      inString = c == '"';
      value += c;
      continue;
    }
    value += c == '<' ? std::string("\\u003c") : std::string(1, c);
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      inString = false;
    }
  }
  return value;
}

std::string Written(std::string_view format, const Results& results) {
  std::ostringstream out;
  FindFormat(format)->write(out, results, {});
  return out.str();
}

// The report value the page hands its viewer.
std::string PageValue(const std::string& page) {
  const std::string before = ").report = ";
  const std::string after = ";\n</script>\n</body>\n</html>\n";
  const std::size_t start = page.rfind(before);
  if (start == std::string::npos || page.size() < after.size() ||
      page.compare(page.size() - after.size(), after.size(), after) != 0) {
    return "no report value in the page";
  }
  return page.substr(start + before.size(), page.size() - after.size() - start - before.size());
}

void ExpectSameBytes(const Results& results) {
  EXPECT_EQ(Dumped(ReferenceJson(results), 2) + "\n", Written("json", results));
  EXPECT_EQ(Dumped(ReferenceMutation(results, false), 2) + "\n", Written("mutation-report", results));
  if (HasReportViewer()) {
    EXPECT_EQ(OneLine(Dumped(ReferenceMutation(results, true), 2)), PageValue(Written("html", results)));
  }
}

Results ScoredExample(const std::string& name) {
  std::ifstream file(std::string(EXAMPLES_DIR) + "/" + name, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  CaseFile cases = ParseCases(text, "examples/" + name);
  std::vector<CaseRuns> runs = RunInProcess(cases.cases);
  std::vector<TestCase> probes;
  for (const Probe& probe : Probes()) probes.push_back({"", "", 0, probe.input, ""});
  return Collect(std::move(cases.cases), std::move(runs), FaultyCount, ProbeExposures(RunInProcess(probes)));
}

TEST(StreamedReports, SameBytesAsBuiltWholeOnTheExamples) {
  for (const char* name : {"all-thirteen.cases", "careless.cases"}) {
    SCOPED_TRACE(name);
    const Results results = ScoredExample(name);
    ASSERT_FALSE(results.cases.empty());
    ExpectSameBytes(results);
  }
}

// Random cases in a few files, their names, files and inputs odd bytes, and
// every run an answer, odd output, a crash, a time-out, a cap or a run not
// started, with bytes dropped past what is kept.
Results RandomResults(std::mt19937& random, std::size_t count) {
  static constexpr std::array<const char*, 12> kWords = {
      "", "INSIDE", "OUTSIDE", "TOP", "BOTTOM", "LEFT", "RIGHT", "TOP-LEFT", "TOP-RIGHT", "BOTTOM-LEFT",
      "BOTTOM-RIGHT", "ERROR"};
  std::vector<std::string> files = {"a.cases", "dir/odd %41 \xff.cases", "<b>\n.cases"};
  files.push_back(OddBytes(random, 4) + ".cases");
  std::uniform_int_distribution<std::size_t> pick(0, 1000);
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string word = kWords[pick(random) % kWords.size()];
    cases.push_back({OddBytes(random, 5), files[pick(random) % files.size()], i + 1,
                     OddBytes(random, 8), word});
    CaseRuns caseRuns;
    caseRuns.Fill({word, RunEnd::Exited, 0});
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      const std::size_t roll = pick(random);
      if (roll < 600) continue;
      RunResult run{kWords[roll % kWords.size()], RunEnd::Exited, 0};
      if (roll >= 800) run.output = OddBytes(random, 6);
      if (roll >= 900) run.end = static_cast<RunEnd>(roll % 5);
      if (roll >= 950) run.code = static_cast<int>(roll % 256);
      if (roll >= 980) run.droppedBytes = roll * 1000;
      caseRuns.Set(impl, std::move(run));
    }
    runs.push_back(std::move(caseRuns));
  }
  std::vector<ExposureMask> probeExposes(Probes().size());
  for (ExposureMask& mask : probeExposes) mask = static_cast<ExposureMask>(pick(random) % 8192);
  return Collect(std::move(cases), std::move(runs), static_cast<int>(pick(random) % 14), std::move(probeExposes));
}

TEST(StreamedReports, SameBytesAsBuiltWholeOnRandomRuns) {
  std::mt19937 random(7);
  for (const std::size_t count : {1U, 2U, 40U, 3000U}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << count << " cases, round " << round);
      ExpectSameBytes(RandomResults(random, count));
    }
  }
}

// Cases written in blocks of 384 side by side: a block and one case over,
// two blocks and one over, and more blocks than a round takes.
TEST(StreamedReports, SameBytesWhenWrittenInBlocks) {
  std::mt19937 random(11);
  for (const std::size_t count : {383U, 384U, 385U, 769U, 40000U}) {
    SCOPED_TRACE(testing::Message() << count << " cases");
    ExpectSameBytes(RandomResults(random, count));
  }
}

// The rows of --each: files of random runs, and files not scored with odd
// bytes in their names and errors.
TEST(StreamedReports, SameBytesAsBuiltWholeForRowsOfFiles) {
  std::mt19937 random(11);
  std::vector<FileResults> files;
  for (const std::size_t count : {0U, 1U, 30U, 200U}) {
    Results results = RandomResults(random, count);
    const ExitStatus status = results.status;
    files.push_back({"dir/" + OddBytes(random, 4) + ".cases", "", std::move(results), status});
    files.push_back({OddBytes(random, 4), OddBytes(random, 9) + ": no '=>'", {}, ExitStatus::NotScored});
  }
  Tree rows = Tree::array();
  Tree reports = Tree::array();
  for (const FileResults& file : files) {
    const Score& score = file.results.score;
    const bool ran = file.error.empty();
    const auto count = [&](std::size_t n) { return ran ? Tree(n) : Tree(nullptr); };
    rows.push_back({
        {"file", file.file},
        {"cases", count(score.cases.size())},
        {"valid", count(ValidCount(score))},
        {"wrong", count(score.wrongCount)},
        {"exposed", ran ? Tree(score.exposedCount) : Tree(nullptr)},
        {"surviving", ran ? Tree(Surviving(score)) : Tree(nullptr)},
        {"smallestSet", count(file.results.analysis.smallestSet.size())},
        {"error", ran ? Tree(nullptr) : Tree(file.error)},
        {"status", ExitCode(file.status)},
    });
    reports.push_back(ran ? ReferenceJson(file.results) : Tree(nullptr));
  }
  const Tree document = {
      {"schemaVersion", 1},
      {"program", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"files", std::move(rows)},
      {"reports", std::move(reports)},
  };
  std::ostringstream out;
  FindFormat("json")->writeEach(out, files, {});
  EXPECT_EQ(Dumped(document, 2) + "\n", out.str());
}

// Random runs written as parts and merged come back byte for byte: every
// name, file and input of odd bytes, every answer, end, code, output and
// count of bytes dropped, cut into one part or three.
TEST(Parts, GiveBackRandomRunsWhole) {
  std::mt19937 random(5);
  for (const std::size_t count : {1U, 40U, 3000U}) {
    for (const unsigned parts : {1U, 3U}) {
      SCOPED_TRACE(testing::Message() << count << " cases in " << parts << " parts");
      const Results whole = RandomResults(random, count);
      const TempDir dir;
      const std::vector<std::string> paths = {dir / "odd\t\xff.cases"};
      CaseFile caseFile{whole.cases, {}};
      const std::string fingerprint = Fingerprint(paths, {&caseFile, 1});
      std::vector<std::string> written;
      for (unsigned part = 1; part <= parts; ++part) {
        const ItemRange range = PartItems(count, part, parts);
        const auto first = static_cast<std::ptrdiff_t>(range.begin);
        const auto last = static_cast<std::ptrdiff_t>(range.end);
        Results some = Collect({whole.cases.begin() + first, whole.cases.begin() + last},
                               {whole.runs.begin() + first, whole.runs.begin() + last});
        written.push_back(dir / ("part-" + std::to_string(part)));
        std::ofstream out(written.back(), std::ios::binary);
        WritePart(out, some, {.part = part, .parts = parts, .items = count, .fingerprint = fingerprint, .files = paths,
                                    .each = false, .program = std::nullopt, .timeout = {}, .probeExposes = whole.probeExposes});
      }
      std::reverse(written.begin(), written.end());
      const Expected<MergedRun> merged = MergeParts(written, whole.minExposed);
      ASSERT_TRUE(merged) << merged.error();
      ASSERT_EQ(count, merged->results.cases.size());
      for (std::size_t i = 0; i < count; ++i) {
        const TestCase& want = whole.cases[i];
        const TestCase& got = merged->results.cases[i];
        ASSERT_EQ(std::tie(want.name, want.file, want.line, want.input, want.expected),
                  std::tie(got.name, got.file, got.line, got.input, got.expected));
        for (std::size_t impl = 0; impl < ImplCount; ++impl) {
          const RunResult wantRun = whole.runs[i][impl];
          const RunResult gotRun = merged->results.runs[i][impl];
          ASSERT_EQ(std::tie(wantRun.output, wantRun.end, wantRun.code, wantRun.droppedBytes),
                    std::tie(gotRun.output, gotRun.end, gotRun.code, gotRun.droppedBytes))
              << "case " << i << ", implementation " << impl;
        }
      }
      EXPECT_EQ(Written("json", whole), Written("json", merged->results));
    }
  }
}

}  // namespace

}  // namespace locate_score
