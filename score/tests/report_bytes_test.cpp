// The streamed JSON of the json, mutation-report and html formats is laid
// out as nlohmann-json dumps a document: its strings on seeded random bytes,
// its arrays written in blocks side by side against the array dumped whole,
// and whole reports, on the examples and on seeded random runs with odd
// bytes in every name, input and output, as the dump of their own parse;
// and the parts of a run give such runs back whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/json_text.h"
#include "score/parts/fingerprint.h"
#include "score/parts/merge.h"
#include "score/parts/part_writer.h"
#include "score/reports/report_formats.h"
#include "score/run/in_process_pool.h"
#include "score/scoring/each.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"
#include "score/util/side_by_side.h"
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
  // Both bounds are inclusive, so zero pieces, and with them an empty string, are among the
  // outcomes.
  const std::size_t count = std::uniform_int_distribution<std::size_t>(0, most)(random);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  // Neighbouring pieces may join up: "\xc2" followed by "\x80" is a well-formed two-byte
  // character, though either alone is ill-formed. So the pieces also test sequences that are split
  // or completed at a seam.
  for (std::size_t k = 0; k < count; ++k) bytes += kPieces[piece(random)];
  return bytes;
}

// Each ill-formed sequence is one U+FFFD up to the byte that does not fit it,
// which is read again.
TEST(JsonString, EscapesAndReplacesAsNlohmann) {
  const std::string fffd = "\xef\xbf\xbd";
  // The quoted texts are written by hand, so a mistake shared by both writers would still show.
  // "\xed\xa0\x80" gives three replacements: a0 does not fit after ed, and then a0 and 80 are
  // stray continuations. The literal "\xe2\x82" "A" is split because A would otherwise be read as
  // another hex digit of the escape.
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
    // Checks the row against nlohmann too, so the table, the library and JsonString have to agree
    // on all three sides.
    EXPECT_EQ(Dumped(Tree(row.bytes), -1), JsonString(row.bytes));
  }

  // The fixed seed draws the same strings on each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(20);
  for (int k = 0; k < 20000; ++k) {
    const std::string bytes = OddBytes(random, 12);
    const std::string expected = Dumped(Tree(bytes), -1);
    ASSERT_EQ(expected, JsonString(bytes)) << "for the bytes " << testing::PrintToString(bytes);
    // Inside a page's script no '<' is left to close it.
    std::string script;
    // AppendJsonString adds to what the string already holds, hence a fresh one for each round.
    AppendJsonString(script, bytes, true);
    std::string lessEscaped;
    // The expected text is one quoted string, so a '<' in it is string content and can be replaced
    // without tracking quotes.
    for (const char c : expected) lessEscaped += c == '<' ? std::string("\\u003c") : std::string(1, c);
    ASSERT_EQ(lessEscaped, script) << "for the bytes " << testing::PrintToString(bytes);
  }
}

// The document on one line without blanks between its tokens, each '<' in a
// string as \u003c.
std::string OneLine(const std::string& document) {
  std::string value;
  bool inString = false;
  bool escaped = false;
  for (const char c : document) {
    if (!inString) {
      // Outside strings the dump's layout consists of spaces and newlines, so dropping these two
      // is enough to join the lines.
      if (c == ' ' || c == '\n') continue;
      inString = c == '"';
      value += c;
      continue;
    }
    value += c == '<' ? std::string("\\u003c") : std::string(1, c);
    // A backslash covers exactly one following character. In "a\\" the second backslash uses up
    // the first, so the quote after it ends the string, while in \" the quote is content and the
    // string goes on.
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

// The report in `format` of `results`, the json format in schema 1.
std::string Written(std::string_view format, const Results& results) {
  std::ostringstream out;
  FindFormat(format)->write(out, results, {.jsonSchema = JsonSchema::Full});
  return out.str();
}

// The report value the page hands its viewer.
std::string PageValue(const std::string& page) {
  const std::string before = ").report = ";
  const std::string after = ";\n</script>\n</body>\n</html>\n";
  // Takes the last occurrence, so the same text earlier in the page does no harm.
  const std::size_t start = page.rfind(before);
  // The size is compared before it is subtracted from, since an unsigned difference would wrap on
  // a page shorter than the ending.
  if (start == std::string::npos || page.size() < after.size() ||
      page.compare(page.size() - after.size(), after.size(), after) != 0) {
    // This text is not JSON, so the caller's comparison fails with a message that names the cause.
    return "no report value in the page";
  }
  // The marker is 11 bytes and the ending 28. In a page of 1000 bytes with the marker at 100, the
  // value starts at 111 and is 1000 - 28 - 100 - 11 = 861 bytes long.
  return page.substr(start + before.size(), page.size() - after.size() - start - before.size());
}

// A random element of an array: a number, a string of odd bytes, or an
// object holding both and a list.
Tree RandomElement(std::mt19937& random, std::size_t i) {
  switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0: return i;
    case 1: return OddBytes(random, 4);
    default: return {{"i", i}, {OddBytes(random, 2), OddBytes(random, 3)}, {"list", {1, Tree::array(), false}}};
  }
}

// `elements` dumped as nlohmann-json does, `earlier` before them, inside an
// object, and on one line for a page's script.
std::string WrittenWhole(const Tree& earlier, const Tree& elements, bool script) {
  Tree all = earlier;
  all.insert(all.end(), elements.begin(), elements.end());
  const std::string document = Dumped({{"before", 1}, {"items", all}}, 2);
  return script ? OneLine(document) : document + "\n";
}

// The same, `earlier` written one by one and `elements` by Items.
std::string WrittenInBlocks(const Tree& earlier, const Tree& elements, bool script) {
  std::ostringstream out;
  JsonStream json(out, {.script = script});
  json.Begin('{');
  json.Key("before");
  json.Number(1);
  json.Key("items");
  json.Begin('[');
  for (const Tree& element : earlier) json.Value(element);
  json.Items(elements.size(), [&](JsonStream& apart, std::size_t i) { apart.Value(elements[i]); });
  json.End();
  json.End();
  return out.str();
}

// So many elements that they take more than one round of blocks.
std::size_t MoreThanARound() { return 2 * SideBySideThreads() * 384 + 385; }

// Elements written in blocks of 384 side by side give the bytes of the array
// dumped whole: fewer than a block, a block and one over, two blocks and one
// over, and more blocks than a round takes; after elements written one by
// one or none, and in both layouts.
TEST(JsonStream, ItemsInBlocksAsTheArrayWrittenWhole) {
  std::mt19937 random(3);
  for (const std::size_t count : {std::size_t{0}, std::size_t{383}, std::size_t{385}, std::size_t{769},
                                  MoreThanARound()}) {
    for (const std::size_t before : {0U, 2U}) {
      Tree earlier = Tree::array();
      for (std::size_t i = 0; i < before; ++i) earlier.push_back(RandomElement(random, i));
      Tree elements = Tree::array();
      for (std::size_t i = 0; i < count; ++i) elements.push_back(RandomElement(random, i));
      for (const bool script : {false, true}) {
        SCOPED_TRACE(testing::Message() << count << " elements after " << before << (script ? ", on one line" : ""));
        const std::string whole = WrittenWhole(earlier, elements, script);
        const std::string blocks = WrittenInBlocks(earlier, elements, script);
        ASSERT_EQ(whole.size(), blocks.size());
        EXPECT_TRUE(whole == blocks) << "the first difference at byte "
                                     << std::mismatch(whole.begin(), whole.end(), blocks.begin()).first - whole.begin();
      }
    }
  }
}

// Each JSON report of `results` is the dump of its own parse: indented by two,
// its members in the order written, its strings escaped as nlohmann-json
// escapes them; the page's report on one line, each '<' escaped.
void ExpectDumpedLayout(const Results& results) {
  for (const char* format : {"json", "mutation-report"}) {
    SCOPED_TRACE(format);
    const std::string written = Written(format, results);
    EXPECT_EQ(Dumped(Tree::parse(written), 2) + "\n", written);
  }
  if (HasReportViewer()) {
    const std::string value = PageValue(Written("html", results));
    EXPECT_EQ(OneLine(Dumped(Tree::parse(value), 2)), value);
  }
}

Results ScoredExample(const std::string& name) {
  CaseFile cases = ParseCases(ReadFile(std::string(EXAMPLES_DIR) + "/" + name), "examples/" + name);
  std::vector<CaseRuns> runs = RunInProcess(cases.cases);
  std::vector<TestCase> probes;
  for (const Probe& probe : Probes()) probes.emplace_back("", "", 0, probe.input, "");
  return Collect(std::move(cases.cases), std::move(runs), FaultyCount, FindingsOf(RunInProcess(probes)));
}

TEST(StreamedReports, DumpedLayoutOnTheExamples) {
  for (const char* name : {"all-thirteen.cases", "careless.cases"}) {
    SCOPED_TRACE(name);
    const Results results = ScoredExample(name);
    ASSERT_FALSE(results.cases.empty());
    ExpectDumpedLayout(results);
  }
}

// Random cases in a few files, their names, files and inputs odd bytes, and
// every run an answer, odd output, a crash, a time-out, a cap or a run not
// started, with bytes dropped past what is kept.
// `run` made one a runner can make: a signal for a crash, no exit code for
// a run killed, an errno and no output for one not started, the first bytes
// kept of output dropped, and all of the cap written by a run killed at it.
RunResult Possible(RunResult run) {
  if (run.end == RunEnd::Signalled) run.code = 1 + run.code % kMaxSignal;
  if (run.end == RunEnd::TimedOut || run.end == RunEnd::OutputCapped) run.code = 0;
  if (run.end == RunEnd::NotStarted) return {{}, RunEnd::NotStarted, 1 + run.code % 255};
  if (run.end == RunEnd::OutputCapped) run.droppedBytes = kOutputCap - kKeptOutput;
  if (run.droppedBytes != 0) run.output.resize(kKeptOutput, 'x');
  return run;
}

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
    cases.emplace_back(OddBytes(random, 5), files[pick(random) % files.size()], i + 1, OddBytes(random, 8), word);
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
      caseRuns.Set(impl, Possible(std::move(run)));
    }
    runs.push_back(std::move(caseRuns));
  }
  std::vector<ExposureMask> probeExposes(Probes().size());
  for (ExposureMask& mask : probeExposes) mask = static_cast<ExposureMask>(pick(random) % 8192);
  return Collect(std::move(cases), std::move(runs), static_cast<int>(pick(random) % 14), {.exposes = std::move(probeExposes), .notMade = {}, .differing = {}});
}

TEST(StreamedReports, DumpedLayoutOnRandomRuns) {
  std::mt19937 random(7);
  for (const std::size_t count : {1U, 2U, 40U, 3000U}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << count << " cases, round " << round);
      ExpectDumpedLayout(RandomResults(random, count));
    }
  }
}

// The cases of a report written in blocks side by side stand in their order,
// each with its own row of the matrix.
TEST(StreamedReports, CasesInBlocksStandInTheirOrder) {
  std::mt19937 random(11);
  for (const std::size_t count : {std::size_t{385}, MoreThanARound()}) {
    SCOPED_TRACE(testing::Message() << count << " cases");
    const Results results = RandomResults(random, count);
    ExpectDumpedLayout(results);
    const Tree report = Tree::parse(Written("json", results));
    ASSERT_EQ(count, report["cases"].size());
    ASSERT_EQ(count, report["matrix"]["rows"].size());
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(i, report["cases"][i]["index"].get<std::size_t>());
      ASSERT_EQ(Tree::parse(JsonString(results.cases[i].Name())), report["cases"][i]["name"]) << "case " << i;
      for (std::size_t impl = 1; impl < ImplCount; ++impl) {
        ASSERT_EQ(results.score.cases[i].exposes[impl], report["matrix"]["rows"][i][impl - 1].get<bool>())
            << "case " << i << ", implementation " << impl;
      }
    }
  }
}

// The rows of --each: files of random runs, and files not scored with odd
// bytes in their names and errors; each file's report is the one a run of it
// alone writes, in the schema asked for.
TEST(StreamedReports, RowsOfFilesBesideEachFilesReport) {
  std::mt19937 random(11);
  std::vector<FileResults> files;
  for (const std::size_t count : {0U, 1U, 30U, 200U}) {
    Results results = RandomResults(random, count);
    const ExitStatus status = results.status;
    files.push_back({"dir/" + OddBytes(random, 4) + ".cases", "", std::move(results), status});
    files.push_back({OddBytes(random, 4), OddBytes(random, 9) + ": no '=>'", {}, ExitStatus::NotScored});
  }
  for (const JsonSchema schema : {JsonSchema::Full, JsonSchema::Compact}) {
    SCOPED_TRACE(testing::Message() << "schema " << static_cast<int>(schema));
    const ReportStyle style{.jsonSchema = schema};
    std::ostringstream out;
    FindFormat("json")->writeEach(out, files, style);
    const Tree document = Tree::parse(out.str());
    if (schema == JsonSchema::Full) {
      EXPECT_EQ(Dumped(document, 2) + "\n", out.str());
    }
    EXPECT_EQ(static_cast<int>(schema), document["schemaVersion"]);
    ASSERT_EQ(files.size(), document["files"].size());
    ASSERT_EQ(files.size(), document["reports"].size());
    for (std::size_t k = 0; k < files.size(); ++k) {
      SCOPED_TRACE(k);
      const FileResults& file = files[k];
      EXPECT_EQ(Tree::parse(JsonString(file.file)), document["files"][k]["file"]);
      EXPECT_EQ(ExitCode(file.status), document["files"][k]["status"]);
      if (file.error.empty()) {
        EXPECT_TRUE(document["files"][k]["error"].is_null());
        std::ostringstream alone;
        FindFormat("json")->write(alone, file.results, style);
        EXPECT_EQ(Tree::parse(alone.str()), document["reports"][k]);
      } else {
        EXPECT_EQ(Tree::parse(JsonString(file.error)), document["files"][k]["error"]);
        EXPECT_TRUE(document["reports"][k].is_null());
      }
    }
  }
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
        WritePart(out, some, {.part = part, .parts = parts, .items = count, .fingerprint = fingerprint,
                              .linesFingerprint = {}, .files = paths, .each = false, .program = std::nullopt,
                              .programDigest = {}, .timeout = {}, .seconds = 0, .probes = whole.probes});
      }
      std::reverse(written.begin(), written.end());
      const Expected<MergedRun> merged = MergeParts(written, whole.minExposed);
      ASSERT_TRUE(merged) << merged.error();
      ASSERT_EQ(count, merged->results.cases.size());
      for (std::size_t i = 0; i < count; ++i) {
        const TestCase& want = whole.cases[i];
        const TestCase& got = merged->results.cases[i];
        ASSERT_EQ(std::tuple(want.Name(), want.File(), want.Line(), want.Input(), want.Expected()),
                  std::tuple(got.Name(), got.File(), got.Line(), got.Input(), got.Expected()));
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
