// Tests of a study in parts: --shard K/N writes the JSON report of part K,
// and merge gives from the N parts every report byte for byte as the single
// run gives it, timings aside; parts of different runs are refused.
#include <gtest/gtest.h>

#include <cstddef>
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
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(LocateScoreMerge, GivesTheSingleRunsReports) {
  const MergeCase& c = GetParam();
  const TempDir dir;
  std::vector<std::string> files;
  std::istringstream texts(c.cases());
  for (std::string text; std::getline(texts, text, '\f');) {
    files.push_back(dir / ("cases-" + std::to_string(files.size()) + ".txt"));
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
        MergeCase{"EachOfTwelveFiles", TwelveFiles, true, {1, 3, 7, 15}}),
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
       "merge takes --format, -o, -v and --min-exposed; the parts hold the rest"},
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
