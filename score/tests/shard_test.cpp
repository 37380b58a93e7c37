// Tests of a study in parts: --shard K/N writes the JSON report of part K,
// and merge gives from the N parts every report byte for byte as the single
// run gives it, timings aside; parts of different runs are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// The formats --help lists that this build writes, in its order.
std::vector<std::string> Formats() {
  std::istringstream help(RunScore({"--help"}).out);
  std::vector<std::string> formats;
  bool listed = false;
  for (std::string line; std::getline(help, line);) {
    if (!listed) {
      listed = line == "Formats:";
      continue;
    }
    if (!line.starts_with("  ")) break;
    const std::string format = line.substr(2, line.find(' ', 2) - 2);
    if (RunScore({"--format", format, "--version"}).status == 0) formats.push_back(format);
  }
  return formats;
}

// A report with the time the runs took blanked out.
std::string Untimed(std::string report) {
  const std::string key = "\"execution_time\": ";
  for (std::size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + key.size())) {
    const std::size_t end = report.find_first_of(",\n}", at);
    report.replace(at + key.size(), end - at - key.size(), 1, '0');
  }
  return report;
}

// Arguments writing every format of `formats` into `dir`, each to its own
// file named after it.
std::vector<std::string> EveryReport(const TempDir& dir, const std::string& prefix,
                                     const std::vector<std::string>& formats) {
  std::vector<std::string> args = {"-v"};
  for (const std::string& format : formats) {
    args.insert(args.end(), {"--format", format, "-o", dir / (prefix + format)});
  }
  return args;
}

struct MergeCase {
  const char* name;
  std::string (*cases)();           // the texts of the case files, between form feeds
  bool each;                        // files with --each, else all as one run
  std::vector<unsigned> partCounts;  // each merged on its own
  std::vector<std::string> options{};      // of the run and of each part
  std::vector<std::string> environment{};  // of the run and of each part
  std::string stem = "cases-";             // of the case files' names
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(LocateScoreMerge, GivesTheSingleRunsReports) {
  const MergeCase& c = GetParam();
  const TempDir dir;
  std::vector<std::string> files;
  std::istringstream texts(c.cases());
  for (std::string text; std::getline(texts, text, '\f');) {
    files.push_back(dir / (c.stem + std::to_string(files.size()) + ".txt"));
    WriteFile(files.back(), text);
  }
  std::vector<std::string> formats;
  for (const std::string& format : Formats()) {
    const bool rows = format == "text" || format == "json" || format == "csv";
    if (!c.each ? format != "csv" : rows) formats.push_back(format);
  }
  std::vector<std::string> args = EveryReport(dir, "single.", formats);
  if (c.each) args.emplace_back("--each");
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), files.begin(), files.end());
  const Outcome single = RunScore(args, "", c.environment);

  for (const unsigned count : c.partCounts) {
    SCOPED_TRACE(std::to_string(count) + " parts");
    std::vector<std::string> merge = EveryReport(dir, "merged.", formats);
    merge.insert(merge.begin(), "merge");
    std::vector<std::future<Outcome>> parts;
    for (unsigned part = count; part >= 1; --part) {  // any order will do
      std::vector<std::string> shard = {"--shard", std::to_string(part) + "/" + std::to_string(count), "-o",
                                        dir / ("part-" + std::to_string(part) + ".json")};
      if (c.each) shard.emplace_back("--each");
      shard.insert(shard.end(), c.options.begin(), c.options.end());
      shard.insert(shard.end(), files.begin(), files.end());
      merge.push_back(shard[3]);
      parts.push_back(std::async(std::launch::async, [shard, &c] { return RunScore(shard, "", c.environment); }));
    }
    for (std::future<Outcome>& part : parts) {
      const Outcome written = part.get();
      ASSERT_EQ(0, written.status) << written.err;
    }
    const Outcome merged = RunScore(merge);
    EXPECT_EQ(single.status, merged.status) << merged.err;
    EXPECT_EQ("", merged.err);
    for (const std::string& format : formats) {
      SCOPED_TRACE(format);
      const std::string expected = ReadFile(dir / ("single." + format));
      EXPECT_FALSE(expected.empty());
      EXPECT_TRUE(Untimed(expected) == Untimed(ReadFile(dir / ("merged." + format))));
    }
  }
}

std::string TenThousandBenchCases() { return RunProcess(BENCH_CASES_PATH, {"10000"}, "").out; }

// Twelve files of the examples in turn, one malformed, one with a wrong case.
std::string TwelveFiles() {
  std::string files;
  for (int i = 0; i < 12; ++i) {
    files += i == 0 ? "" : "\f";
    files += i == 3   ? "0 0 10 5 5 0 TOP\n"
             : i == 5 ? "called-outside: 0 0 10 5 3 2 => OUTSIDE\n"
                      : ReadFile(i % 2 == 0 ? kAllThirteen : kCareless);
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, LocateScoreMerge,
    testing::Values(
        MergeCase{"TenThousandBenchCases", TenThousandBenchCases, false, {1, 3, 7}},
        MergeCase{"TwoCasesInFiveParts",
                  [] { return std::string("a: 0 0 10 5 0 0 => TOP-LEFT\n\fb: 0 0 10 5 3 2 => OUTSIDE\n"); },
                  false, {5}},
        MergeCase{"InputsThatAreNotUtf8",
                  [] { return std::string("odd: \\xff\\xfe => ERROR\n0 0 10 5 \\xc3 => ERROR\n"); }, false, {2}},
        MergeCase{"NoCaseAtAll", [] { return std::string("# nothing\n"); }, false, {3}},
        MergeCase{"RunsThatHangCrashFloodAndFail",
                  [] { return std::string("a: 0 0 10 5 3 2 => INSIDE\nwrong: 0 0 10 5 0 0 => TOP\n"); },
                  false,
                  {2},
                  {"--program", FAKE_LOCATE_POINT_PATH, "--timeout-ms", "300"},
                  {"FAKE_LOCATE_POINT=hang=3,crash=6,flood=8,fail=11"}},
        MergeCase{"EachOfTwelveFiles", TwelveFiles, true, {1, 3, 7, 15}},
        MergeCase{"FileNamesThatAreNotUtf8",
                  [] { return std::string("a: 0 0 10 5 0 0 => TOP-LEFT\n\fb: 0 0 10 5 3 2 => TOP\n"); },
                  false,
                  {2},
                  {},
                  {},
                  "bad\xff\xc3-"},
        MergeCase{"EachOfFilesNamedNotInUtf8",
                  [] { return std::string("0 0 10 5 0 0 => TOP-LEFT\n\f0 0 10 5 3 2 => TOP\n\f0 0 10 5 3\n"); },
                  true,
                  {2, 3},
                  {},
                  {},
                  "bad\xff\xc3-"}),
    [](const auto& row) { return std::string(row.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<std::vector<std::string>> parts;  // the arguments of each part's run
  std::string err;                               // "P1", "P2" stand for the parts' paths
};

// Parts of different runs, parts missing or given twice, and what is not a
// part are refused, and nothing is written.
TEST(LocateScoreMerge, RefusesPartsThatDoNotMakeOneRun) {
  const std::string a = kCareless;
  const std::string b = kAllThirteen;
  const RefusedCase cases[] = {
      {"other case files", {{"--shard", "1/2", a}, {"--shard", "2/2", b}},
       "P2 and P1 are parts of runs over different case files"},
      {"other options", {{"--shard", "1/2", a}, {"--shard", "2/2", "--program", LOCATE_POINT_PATH, a}},
       "P2 and P1 are parts of runs with different options (--each, --program, --timeout-ms)"},
      {"--each and not", {{"--shard", "1/2", a}, {"--shard", "2/2", "--each", a}},
       "P2 and P1 are parts of runs with different options (--each, --program, --timeout-ms)"},
      {"other part counts", {{"--shard", "1/2", a}, {"--shard", "2/3", a}},
       "P2 and P1 are parts of runs cut into different numbers of parts (3 and 2)"},
      {"a part missing", {{"--shard", "1/3", a}, {"--shard", "3/3", a}}, "part 2 of 3 is missing"},
      {"a part twice", {{"--shard", "1/2", a}, {"--shard", "1/2", a}, {"--shard", "2/2", a}},
       "part 1 of 2 given twice: P1 and P2"},
      {"the last part missing", {{"--shard", "2/3", a}, {"--shard", "1/3", a}}, "part 3 of 3 is missing"},
      {"the first part missing", {{"--shard", "3/3", a}, {"--shard", "2/3", a}}, "part 1 of 3 is missing"},
      {"other time limits",
       {{"--shard", "1/2", "--program", LOCATE_POINT_PATH, "--timeout-ms", "1000", a},
        {"--shard", "2/2", "--program", LOCATE_POINT_PATH, "--timeout-ms", "2000", a}},
       "P2 and P1 are parts of runs with different options (--each, --program, --timeout-ms)"},
      {"a text report", {{"--shard", "1/1", a}, {"--format", "json", a}},
       "P2 is not JSON (a syntax error at byte 1), not a part of a run: write parts with --shard K/N"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    std::vector<std::string> merge = {"merge", "-o", dir / "merged"};
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const std::string path = dir / ("P" + std::to_string(i + 1));
      std::vector<std::string> args = c.parts[i];
      args.insert(args.begin(), {"-o", path});
      ASSERT_NE(1, RunScore(args).status);
      merge.push_back(path);
    }
    const Outcome outcome = RunScore(merge);
    const std::string err = std::regex_replace(c.err, std::regex("P[0-9]"), dir.path + "/$&");
    EXPECT_EQ("locate-score: merge: " + err + "\n", outcome.err);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", ReadFile(dir / "merged"));
  }
}

// A part of another version of locate-score is refused.
TEST(LocateScoreMerge, RefusesPartsOfAnotherVersion) {
  const TempDir dir;
  ASSERT_EQ(0, RunScore({"--shard", "1/2", "-o", dir / "P1", kCareless}).status);
  ASSERT_EQ(0, RunScore({"--shard", "2/2", "-o", dir / "P2", kCareless}).status);
  nlohmann::ordered_json part = nlohmann::ordered_json::parse(ReadFile(dir / "P2"));
  part["program"]["version"] = "0.9.0";
  WriteFile(dir / "P2", part.dump());
  const Outcome outcome = RunScore({"merge", dir / "P1", dir / "P2"});
  EXPECT_EQ("locate-score: merge: " + (dir / "P2") +
                " was written by locate-score 0.9.0, not by this locate-score " LOCATE_SCORE_VERSION
                ": write the parts again with it\n",
            outcome.err);
  EXPECT_EQ(1, outcome.status);
}

// A part as its text, edited in place by a row of the table below.
using PartEdit = std::function<void(std::string&)>;

// An edit of the part's JSON document.
PartEdit EditJson(std::function<void(nlohmann::ordered_json&)> edit) {
  return [edit = std::move(edit)](std::string& text) {
    nlohmann::ordered_json part = nlohmann::ordered_json::parse(text);
    edit(part);
    text = part.dump(2);
  };
}

// Replaces the first `from` of the text by `to`.
PartEdit Replace(std::string from, std::string to) {
  return [from = std::move(from), to = std::move(to)](std::string& text) {
    const std::size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  };
}

struct ForgedCase {
  const char* name;
  PartEdit edit;    // of P1, part 1 of 2 of careless.cases, 4 cases of 8
  std::string err;  // "P1", "P2" stand for the parts' paths
};

// Parts edited by hand, cut short or made to exhaust the reader are refused,
// each with what is wrong, status 1 and no report written.
TEST(LocateScoreMerge, RefusesForgedParts) {
  using Part = nlohmann::ordered_json;
  const auto eachRun = [](const std::function<void(Part&)>& edit) {
    return EditJson([edit](Part& part) {
      for (Part& c : part["cases"]) {
        for (Part& run : c["runs"]) edit(run);
      }
    });
  };
  const std::string nested(100'000, '[');
  const ForgedCase cases[] = {
      {"one run left of each case", EditJson([](Part& part) {
         for (Part& c : part["cases"]) c["runs"] = Part::array({c["runs"][0]});
       }),
       "P1: /cases/0/runs holds 1 run, not one for each implementation 0 to 13 in order"},
      {"a run given for another", EditJson([](Part& part) { part["cases"][2]["runs"][5] = part["cases"][2]["runs"][4]; }),
       "P1: /cases/2/runs holds 14 runs, not one for each implementation 0 to 13 in order"},
      {"a run too many", EditJson([](Part& part) { part["cases"][3]["runs"].push_back(part["cases"][3]["runs"][0]); }),
       "P1: /cases/3/runs holds 15 runs, not one for each implementation 0 to 13 in order"},
      {"no runs", EditJson([](Part& part) { part["cases"][0].erase("runs"); }), "P1: /cases/0/runs is missing"},
      {"relabelled as the other part", EditJson([](Part& part) { part["shard"]["part"] = 2; }),
       "part 2 of 2 given twice: P1 and P2"},
      {"a part number past 32 bits", EditJson([](Part& part) { part["shard"]["part"] = 4294967297ULL; }),
       "P1: /shard/part is 4294967297, not a whole number from 1 to 2"},
      {"a count of parts past the most", EditJson([](Part& part) { part["shard"]["parts"] = 5000; }),
       "P1: /shard/parts is 5000, not a whole number from 1 to 4096"},
      {"a code past a byte", eachRun([](Part& run) { run["code"] = 256; }),
       "P1: /cases/0/runs/0/code is 256, not a whole number from 0 to 255"},
      {"a code of 2^40", eachRun([](Part& run) { run["code"] = 1ULL << 40U; }),
       "P1: /cases/0/runs/0/code is 1099511627776, not a whole number from 0 to 255"},
      {"a negative code", eachRun([](Part& run) { run["code"] = -1; }),
       "P1: /cases/0/runs/0/code is -1, not a whole number from 0 to 255"},
      {"a line of 1e30", EditJson([](Part& part) { part["cases"][1]["line"] = 1e30; }),
       "P1: /cases/1/line is 1e+30, not a whole number from 1 to 9007199254740992"},
      {"a line of 0", EditJson([](Part& part) { part["cases"][1]["line"] = 0; }),
       "P1: /cases/1/line is 0, not a whole number from 1 to 9007199254740992"},
      {"a line past what JSON keeps exactly", EditJson([](Part& part) { part["cases"][1]["line"] = (1ULL << 53U) + 1; }),
       "P1: /cases/1/line is 9007199254740993, not a whole number from 1 to 9007199254740992"},
      {"seconds of 1e308", EditJson([](Part& part) { part["shard"]["seconds"] = 1e308; }),
       "P1: /shard/seconds is 1e+308, not a number of seconds from 0 to 1e+09"},
      {"negative seconds", EditJson([](Part& part) { part["shard"]["seconds"] = -0.5; }),
       "P1: /shard/seconds is -0.5, not a number of seconds from 0 to 1e+09"},
      {"fewer bytes than the output", eachRun([](Part& run) { run["outputBytes"] = 1; }),
       "P1: /cases/0/runs/0/outputBytes is 1, not a whole number from 6 to 9007199254740992"},
      {"an output longer than a run keeps", eachRun([](Part& run) { run["output"] = std::string(300, 'x'); }),
       "P1: /cases/0/runs/0/output holds 300 bytes, more than the 256 a run keeps"},
      {"an end no run has", eachRun([](Part& run) { run["end"] = "melted"; }),
       "P1: /cases/0/runs/0/end is not a way a run ends"},
      {"an expected answer not a word", EditJson([](Part& part) { part["cases"][0]["expected"] = "MIDDLE"; }),
       "P1: /cases/0/expected is not a position word nor empty"},
      {"a string for a number", EditJson([](Part& part) { part["shard"]["items"] = "8"; }),
       "P1: /shard/items is not a number"},
      {"another version on every part", EditJson([](Part& part) { part["program"]["version"] = "0.1.0"; }),
       "P1 was written by locate-score 0.1.0, not by this locate-score " LOCATE_SCORE_VERSION
       ": write the parts again with it"},
      {"another schema", EditJson([](Part& part) { part["schemaVersion"] = 7; }),
       "P1 holds schema version 7, not this build's 1"},
      {"a time limit without a program", EditJson([](Part& part) { part["shard"]["timeoutMs"] = 1000; }),
       "P1: /shard/timeoutMs is given without a --program: write the parts again"},
      {"an input edited", EditJson([](Part& part) { part["cases"][0]["input"] = "0 0 10 5 0 0"; }),
       "the parts hold cases other than those of the run they were cut from: write the parts again"},
      {"a case dropped", EditJson([](Part& part) { part["cases"].erase(std::size_t{3}); }),
       "P1 holds 3 cases, but part 1 of 2 of a run of 8 holds 4"},
      {"a member given twice", Replace(R"("parts": 2,)", R"("parts": 2, "parts": 2,)"),
       "P1 gives /shard/parts twice"},
      {"raw bytes for a string not read", EditJson([](Part& part) {
         part["shard"]["raw"].push_back({{"pointer", "/summary/line"}, {"hex", "ff"}});
       }),
       "P1: /shard/raw/0/pointer names no string of the part that merge reads"},
      {"raw bytes the string does not show", EditJson([](Part& part) {
         part["shard"]["raw"].push_back({{"pointer", "/cases/0/name"}, {"hex", "ff"}});
       }),
       "P1: /shard/raw/0/hex holds bytes that /cases/0/name does not show"},
      {"raw bytes not in hexadecimal", EditJson([](Part& part) {
         part["shard"]["raw"].push_back({{"pointer", "/cases/0/name"}, {"hex", "fg"}});
       }),
       "P1: /shard/raw/0/hex is not bytes in hexadecimal"},
      {"cut short", [](std::string& text) { text.resize(text.size() / 2); }, "P1 is cut short at byte "},
      {"empty", [](std::string& text) { text.clear(); },
       "P1 is empty, not a part of a run: write parts with --shard K/N"},
      {"100000 brackets deep", [&](std::string& text) { text = nested; }, "P1 nests deeper than 64 levels"},
      {"deep nesting in a member not read", Replace(R"("summary": {)", R"("summary": {"x": )" + nested),
       "P1 nests deeper than 64 levels"},
      {"a string of 17 MiB in a member not read", Replace(R"("summary": {)", R"("summary": {"x": ")" + std::string(17U << 20U, 'x') + R"(",)"),
       "P1 holds a string or number longer than 16 MiB"},
      {"a number of 17 MiB", Replace("\"line\": 3", "\"line\": " + std::string(17U << 20U, '9')),
       "P1 holds a string or number longer than 16 MiB"},
      {"a JSON report, not a part", EditJson([](Part& part) { part.erase("shard"); }),
       "P1 is not a part of a run: write parts with --shard K/N"},
  };
  const TempDir parts;
  ASSERT_EQ(0, RunScore({"--shard", "1/2", "-o", parts / "P1", kCareless}).status);
  ASSERT_EQ(0, RunScore({"--shard", "2/2", "-o", parts / "P2", kCareless}).status);
  const std::string first = ReadFile(parts / "P1");
  for (const ForgedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    std::string forged = first;
    c.edit(forged);
    WriteFile(dir / "P1", forged);
    WriteFile(dir / "P2", ReadFile(parts / "P2"));
    const Outcome outcome = RunScore({"merge", "-o", dir / "merged", dir / "P1", dir / "P2"});
    const std::string err = std::regex_replace(c.err, std::regex("P[0-9]"), dir.path + "/$&");
    if (c.err.ends_with("byte ")) {
      EXPECT_EQ("locate-score: merge: " + err + std::to_string(forged.size()) + "\n", outcome.err);
    } else {
      EXPECT_EQ("locate-score: merge: " + err + "\n", outcome.err);
    }
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", ReadFile(dir / "merged"));
  }
}

// A folder, or a file that cannot be opened, given as a part.
TEST(LocateScoreMerge, RefusesWhatIsNoFile) {
  const TempDir dir;
  ASSERT_EQ(0, RunScore({"--shard", "1/1", "-o", dir / "part", kCareless}).status);
  const struct {
    std::string part;
    std::string err;
  } cases[] = {
      {dir.path, dir.path + " is a folder, not a part of a run: write parts with --shard K/N"},
      {dir / "gone", "cannot read " + (dir / "gone") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const Outcome outcome = RunScore({"merge", dir / "part", c.part});
    EXPECT_EQ("locate-score: merge: " + c.err + "\n", outcome.err);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", outcome.out);
  }
}

// The parts of a run differ in size by one at most: 11 cases in 3 parts are
// 4, 4 and 3 in some order, together the cases in file order.
TEST(LocateScoreShard, PartsDifferInSizeByOneAtMost) {
  const TempDir dir;
  std::string text;
  for (int i = 0; i < 11; ++i) text += "c" + std::to_string(i) + ": 0 0 10 5 3 2 => INSIDE\n";
  WriteFile(dir / "eleven.cases", text);
  std::vector<std::size_t> sizes;
  std::vector<std::string> names;
  for (int part = 1; part <= 3; ++part) {
    const std::string path = dir / ("part-" + std::to_string(part));
    ASSERT_EQ(0, RunScore({"--shard", std::to_string(part) + "/3", "-o", path, dir / "eleven.cases"}).status);
    const nlohmann::ordered_json cases = nlohmann::ordered_json::parse(ReadFile(path))["cases"];
    sizes.push_back(cases.size());
    for (const auto& c : cases) names.push_back(c["name"].get<std::string>());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ((std::vector<std::size_t>{3, 4, 4}), sizes);
  std::vector<std::string> inOrder;
  inOrder.reserve(11);
  for (int i = 0; i < 11; ++i) inOrder.push_back("c" + std::to_string(i));
  EXPECT_EQ(inOrder, names);
}

TEST(LocateScoreShard, UsageErrors) {
  const std::string tryHelp = "Try 'locate-score --help' for more information.\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"part 0", {"--shard", "0/3", kCareless}, "--shard takes K/N, part K of N from 1 to 4096, not '0/3'"},
      {"part beyond the count", {"--shard", "4/3", kCareless}, "--shard takes K/N, part K of N from 1 to 4096, not '4/3'"},
      {"no count", {"--shard=3", kCareless}, "--shard takes K/N, part K of N from 1 to 4096, not '3'"},
      {"a format other than json", {"--shard", "1/2", "--format", "tap", kCareless},
       "--shard writes the JSON report of its part, not tap: locate-score merge writes the other formats"},
      {"merge given run options", {"merge", "--program", LOCATE_POINT_PATH, kCareless},
       "merge takes --format, -o, -v and --min-exposed, not --program; the parts hold the rest"},
      {"merge given jobs", {"merge", "-vj", "4", kCareless},
       "merge takes --format, -o, -v and --min-exposed, not -j; the parts hold the rest"},
      {"merge given a time limit", {"merge", "--timeout=5", kCareless},
       "merge takes --format, -o, -v and --min-exposed, not --timeout-ms; the parts hold the rest"},
      {"merge given --each", {"merge", kCareless, "--each"},
       "merge takes --format, -o, -v and --min-exposed, not --each; the parts hold the rest"},
      {"merge with no part", {"merge", "-v"}, "merge: no part given"},
      {"--each with a format of one run", {"--each", "--format", "tap", kCareless},
       "--each writes text, json or csv, not tap"},
      {"csv without --each", {"--format", "csv", kCareless}, "--format csv writes a row a file: give --each"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunScore(c.args);
    EXPECT_EQ("locate-score: " + c.err + "\n" + tryHelp, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
  }
}

}  // namespace

}  // namespace locate_score
