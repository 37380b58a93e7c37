// Tests of a study in parts: --shard K/N writes part K, a header line and a
// line a case or file, and merge gives from the N parts every report byte for byte as the single
// run gives it, timings aside; parts of different runs are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// The formats --help lists that this build writes, in its order.
std::vector<std::string> Formats() {
  // The text of --help is the source of the list, so a format added to the program is tested here
  // without an edit to this file. It also means that a changed heading or indent in --help would
  // leave the list empty or short, and the merge test would then compare fewer reports.
  std::istringstream help(RunScore({"--help"}).out);
  std::vector<std::string> formats;
  bool listed = false;
  for (std::string line; std::getline(help, line);) {
    if (!listed) {
      listed = line == "Formats:";
      continue;
    }
    // The list ends at the first line without a two-space indent, an empty line included, so later
    // indented sections of the help are not taken for formats.
    if (!line.starts_with("  ")) break;
    // The name runs from column 2 to the next space: "  json  ..." gives find = 6 and a length of
    // 4, "json". On a line with nothing after the name, find gives npos and substr takes the rest
    // of the line.
    const std::string format = line.substr(2, line.find(' ', 2) - 2);
    // With --version the program can accept or refuse the format without scoring anything. A
    // status other than 0 leaves the format out, so a format that help names but this build cannot
    // write does not fail the tests.
    if (RunScore({"--format", format, "--version"}).status == 0) formats.push_back(format);
  }
  return formats;
}

// A report with the time the runs took blanked out.
std::string Untimed(std::string report) {
  // The key ends with the colon and one space, so what follows it is the value itself. A report
  // that has no such member comes back unchanged.
  const std::string key = "\"execution_time\": ";
  // The search goes on from behind the key just handled, so a value already blanked is not found
  // again and the loop ends.
  for (std::size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + key.size())) {
    // The key has no comma, line end or brace in it, so the first of these from `at` on is the end
    // of the value: "execution_time": 0.0123, becomes "execution_time": 0, with the comma kept.
    // Both reports must go through this, since the value's length may differ as well as its
    // digits.
    const std::size_t end = report.find_first_of(",\n}", at);
    report.replace(at + key.size(), end - at - key.size(), 1, '0');
  }
  return report;
}

// Arguments writing every format of `formats` into `dir`, each to its own
// file named after it, with the analyses where a report has them (not with
// --each).
std::vector<std::string> EveryReport(const TempDir& dir, const std::string& prefix,
                                     const std::vector<std::string>& formats, bool each) {
  // One run writes all the reports, through repeated pairs of --format and -o. -v is left out with
  // --each because the program refuses the two together, as UsageErrors below checks.
  std::vector<std::string> args;
  if (!each) args.emplace_back("-v");
  for (const std::string& format : formats) {
    // The file is the prefix and the format, as in "single.json" and "merged.json", which lets the
    // merge test pair the two by format alone.
    args.insert(args.end(), {"--format", format, "-o", dir / (prefix + format)});
  }
  return args;
}

// A row of the merge test. The texts come from a function, so a row that runs a program or reads
// the examples does so when its test runs, not when the table is built. The members with defaults
// stand last so that a row can end early, and a row that sets a late one, such as `inFolder`, must
// spell out those before it.
struct MergeCase {
  const char* name;
  std::string (*cases)();           // the texts of the case files, between form feeds
  bool each;                        // files with --each, else all as one run
  std::vector<unsigned> partCounts;  // each merged on its own
  std::vector<std::string> options{};      // of the run and of each part
  std::vector<std::string> environment{};  // of the run and of each part
  std::string stem = "cases-";             // of the case files' names
  bool inFolder = false;                   // the files given as the folder that holds them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MergeCase. Without it a failure would show the bytes of the struct instead of the row's name.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// The fixture adds nothing but the parameter. Its tests run as the suite Parts/LocateScoreMerge,
// so the plain TESTs named LocateScoreMerge below are a suite of their own and have no GetParam.
class LocateScoreMerge : public testing::TestWithParam<MergeCase> {};

// One single run is compared with a merge for each part count of the row. The single run's status
// is not required to be 0, because some rows hold wrong answers or malformed files: the merge has
// to end with the same status, the same error output and the same reports.
TEST_P(LocateScoreMerge, GivesTheSingleRunsReports) {
  const MergeCase& c = GetParam();
  const TempDir dir;
  std::vector<std::string> files;
  const std::string folder = dir / "files";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  std::istringstream texts(c.cases());
  // getline yields nothing for an empty text, so a row whose function returns "" has no files at
  // all and leaves the folder empty. A form feed parts two files and is in neither of them.
  for (std::string text; std::getline(texts, text, '\f');) {
    // The number is the count of files before this one is added, so the names start at
    // cases-0.txt.
    files.push_back(folder + "/" + c.stem + std::to_string(files.size()) + ".txt");
    WriteFile(files.back(), text);
  }
  // The folder takes the place of the paths in it, and from here on the single run and the parts
  // find the files themselves. An empty folder can be given only this way.
  if (c.inFolder) files = {folder};
  std::vector<std::string> formats;
  for (const std::string& format : Formats()) {
    // Under --each just these three formats are compared, since the program refuses formats made
    // for one run, such as tap, there.
    const bool rows = format == "text" || format == "json" || format == "csv";
    if (!c.each || rows) formats.push_back(format);
  }
  std::vector<std::string> args = EveryReport(dir, "single.", formats, c.each);
  if (c.each) args.emplace_back("--each");
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), files.begin(), files.end());
  // This runs once, before the loop, and its files "single.*" are read again for every part count.
  const Outcome single = RunScore(args, "", c.environment);

  for (const unsigned count : c.partCounts) {
    SCOPED_TRACE(std::to_string(count) + " parts");
    std::vector<std::string> merge = EveryReport(dir, "merged.", formats, c.each);
    // "merge" has to be the first argument, as it selects the command, so it goes in front of the
    // report options already in the list.
    merge.insert(merge.begin(), "merge");
    std::vector<std::future<Outcome>> parts;
    // Counting down gives merge the parts from last to first, which shows that it orders them by
    // their headers and not by its arguments. The loop stops at part 0, so the unsigned counter
    // does not wrap.
    for (unsigned part = count; part >= 1; --part) {  // any order will do
      // The path of the part is the fourth entry, which is why shard[3] is handed to merge below.
      // Entries put in front of it would break that index.
      std::vector<std::string> shard = {"--shard", std::to_string(part) + "/" + std::to_string(count), "-o",
                                        dir / ("part-" + std::to_string(part) + ".json")};
      if (c.each) shard.emplace_back("--each");
      // Options and files are the same as in the single run and in the same order for every part.
      // Merge refuses parts whose options or case files differ.
      shard.insert(shard.end(), c.options.begin(), c.options.end());
      shard.insert(shard.end(), files.begin(), files.end());
      merge.push_back(shard[3]);
      // The lambda copies `shard`, which ends with this turn of the loop while the thread may
      // still run. `c` is taken by reference because the parameter outlives the test body.
      parts.push_back(std::async(std::launch::async, [shard, &c] { return RunScore(shard, "", c.environment); }));
    }
    // All parts are waited for before merge reads their files. If the assertion leaves the test
    // early, the futures left in `parts` wait for their threads when they are destroyed, and that
    // happens before `dir`, declared earlier, goes away.
    for (std::future<Outcome>& part : parts) {
      const Outcome written = part.get();
      // A part ends with 0 even if its cases have wrong answers or its files are malformed. The
      // verdict on the run is left to merge, whose status is compared with the single run's.
      ASSERT_EQ(0, written.status) << written.err;
    }
    // Merge gets neither the row's options nor its environment, so whatever the reports say about
    // them must come from the parts.
    const Outcome merged = RunScore(merge);
    EXPECT_EQ(single.status, merged.status) << merged.err;
    EXPECT_EQ(single.err, merged.err);
    for (const std::string& format : formats) {
      SCOPED_TRACE(format);
      const std::string expected = ReadFile(dir / ("single." + format));
      // Without this, two reports that were both missing their content would compare as equal and
      // the row would pass.
      EXPECT_FALSE(expected.empty());
      // The comparison is inside EXPECT_TRUE so that a failure does not print two whole reports,
      // which for ten thousand cases would bury the message. The traces above name the part count
      // and the format.
      EXPECT_TRUE(Untimed(expected) == Untimed(ReadFile(dir / ("merged." + format))));
    }
  }
}

// The cases come from a separate program, whose standard output is used as the text of a single
// case file.
std::string TenThousandBenchCases() { return RunProcess(BENCH_CASES_PATH, {"10000"}, "").out; }

// Twelve files of the examples in turn, one malformed, one with a wrong case.
std::string TwelveFiles() {
  // By index, 0, 2, 4, 6, 8 and 10 are copies of kAllThirteen, 1, 7, 9 and 11 of kCareless, 3 is
  // the malformed file and 5 the wrong one. The pattern *[02468].txt in a row below picks the six
  // even ones, cases-10.txt among them, and so passes over both odd special files.
  std::string files;
  for (int i = 0; i < 12; ++i) {
    files += i == 0 ? "" : "\f";
    files += i == 3   ? "0 0 10 5 5 0 TOP\n"
             : i == 5 ? "called-outside: 0 0 10 5 3 2 => OUTSIDE\n"
                      : ReadFile(i % 2 == 0 ? kAllThirteen : kCareless);
  }
  return files;
}

// Several rows cut a run into more parts than it has items: two cases in 5 parts, twelve files in
// 15 and no case in 3, so some parts must be empty and still merge. "\\xff" is an escape spelled
// out in the case file, whereas "bad\xff\xc3-" puts the raw bytes into the file names. The last
// argument turns the row's name into the test's name, so names must be unique and made of letters,
// digits and underscores.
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
                  {"--program", FAKE_LOCATE_POINT_PATH, "--timeout-ms", "5000"},
                  // Only on the first case: the probes run, in every part, as they end.
                  {"FAKE_LOCATE_POINT=hang=3,crash=6,flood=8,fail=11", "FAKE_LOCATE_POINT_ON=0 0 10 5 3 2"}},
        MergeCase{"EachOfTwelveFiles", TwelveFiles, true, {1, 3, 7, 15}},
        MergeCase{"EachOfAnEmptyFolder", [] { return std::string(); }, true, {2}, {}, {}, "", true},
        MergeCase{"EachOfAFolderWithFilesPassedOver", TwelveFiles, true, {1, 4}, {"--cases-named", "*[02468].txt"},
                  {}, "cases-", true},
        MergeCase{"EachOfAFileWithErrorsAfterTheFirst",
                  [] { return std::string("0 0 10 5 0 0 => TOP-LEFT\n\f0 0 10 5 3\n0 0 1\n0 0 10 5 3 2 => TOP\n"); },
                  true,
                  {2}},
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

// The arguments leave out -o, which the test adds, and `err` leaves out the leading "locate-score:
// merge: " and the line end.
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
  // Paths are numbered in the order merge gets them. Where two parts disagree, the later one is
  // named first, with its value first too: 2/3 after 1/2 reads "P2 and P1 ... (3 and 2)". For a
  // part given twice the earlier one comes first. The rows with a part missing give the others out
  // of order in two of the cases, so a gap must be found by number and not by position.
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
       {{"--shard", "1/2", "--program", LOCATE_POINT_PATH, "--timeout-ms", "60000", a},
        {"--shard", "2/2", "--program", LOCATE_POINT_PATH, "--timeout-ms", "120000", a}},
       "P2 and P1 are parts of runs with different options (--each, --program, --timeout-ms)"},
      {"a text report", {{"--shard", "1/1", a}, {"--format", "json", a}},
       "P2 is not a part of a run: write parts with --shard K/N"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    // A fresh folder and argument list for each row keeps files of one row from being read by the
    // next.
    std::vector<std::string> merge = {"merge", "-o", dir / "merged"};
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const std::string path = dir / ("P" + std::to_string(i + 1));
      std::vector<std::string> args = c.parts[i];
      args.insert(args.begin(), {"-o", path});
      // Status 1 is how the program ends when it refuses its arguments. Any other status will do,
      // because the last row also makes a full report of kCareless, which may end with a status
      // that tells of wrong answers.
      ASSERT_NE(1, RunScore(args).status);
      merge.push_back(path);
    }
    const Outcome outcome = RunScore(merge);
    // In the replacement "$&" stands for the text matched, so "P2 and P1" becomes both full paths
    // in one pass. An expected message must not use a capital P before a digit for anything else.
    const std::string err = std::regex_replace(c.err, std::regex("P[0-9]"), dir.path + "/$&");
    EXPECT_EQ("locate-score: merge: " + err + "\n", outcome.err);
    EXPECT_EQ(1, outcome.status);
    // The report file must have no content after a refusal, so merge has to check all parts before
    // it writes.
    EXPECT_EQ("", ReadFile(dir / "merged"));
  }
}

// Parts of runs of one --program path whose file changed between them, a
// build stale on one host, are refused: the parts carry its digest.
TEST(LocateScoreMerge, RefusesPartsOfAnotherBuildOfTheProgram) {
  // Both parts name the same path, which keeps their options equal. That way the difference in the
  // file's content is the one thing left for merge to refuse.
  const TempDir dir;
  const std::string program = dir / "locate-point";
  // copy_file throws if the target exists unless told to overwrite it. The second copy below needs
  // this, as it replaces the program between the two runs.
  const auto copy = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(LOCATE_POINT_PATH, program, copy);
  ASSERT_EQ(0, RunScore({"--shard", "1/2", "-o", dir / "P1", "--program", program, kCareless}).status);
  // The replacement has to come after the first part is written and before the second is run, or
  // both parts would carry the same digest. The fake is a working locator too, so the second part
  // is still written with status 0.
  std::filesystem::copy_file(FAKE_LOCATE_POINT_PATH, program, copy);
  ASSERT_EQ(0, RunScore({"--shard", "2/2", "-o", dir / "P2", "--program", program, kCareless}).status);
  const Outcome outcome = RunScore({"merge", "-o", dir / "merged", dir / "P1", dir / "P2"});
  EXPECT_EQ("locate-score: merge: " + (dir / "P2") + " and " + (dir / "P1") + " ran different builds of the --program " +
                program + ": the digests of its file differ\n",
            outcome.err);
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ("", ReadFile(dir / "merged"));
}

// A part as its text, edited in place by a row of the tables below.
using PartEdit = std::function<void(std::string&)>;

// The lines of a part, without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
  // getline drops the line ends and makes no extra line after the last one, so "h\nc\n" gives two
  // lines. An empty line in the middle is kept as an empty string.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The reverse of LinesOf for a text that ends with a line end. A text without one gains it here,
// so edits that cut a part short work on the text itself and do not go through these two.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// An edit of the part's header, its first line.
PartEdit EditHeader(std::function<void(nlohmann::ordered_json&)> edit) {
  // The edit is moved into the returned function, which can then outlive this call and sit in a
  // table of rows. The other makers of edits below do the same.
  return [edit = std::move(edit)](std::string& text) {
    std::vector<std::string> lines = LinesOf(text);
    // ordered_json keeps the members in the order they were written. The plain json type would
    // sort them by name, and a row would then change more of the header than it means to.
    nlohmann::ordered_json header = nlohmann::ordered_json::parse(lines.at(0));
    edit(header);
    // dump without an indent gives one line, which the header has to be, since the cases begin on
    // the line after it.
    lines[0] = header.dump();
    text = Joined(lines);
  };
}

// An edit of the fields of line `number`, counted from 1.
PartEdit EditFields(std::size_t number, std::function<void(std::vector<std::string>&)> edit) {
  return [number, edit = std::move(edit)](std::string& text) {
    std::vector<std::string> lines = LinesOf(text);
    std::vector<std::string> fields;
    std::istringstream in(lines.at(number - 1));
    // An empty field between two tabs is kept, as the file of a second case needs: "c\tb\t\t2"
    // gives four fields. An empty field at the very end of the line would be lost, but a run
    // without output still ends in a space and so is not empty.
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    edit(fields);
    std::string line;
    // The tab is left out as long as `line` is empty, which is right for the first field because
    // that is the letter of the line's kind. An edit that emptied this letter would also lose the
    // tab after it.
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
    lines[number - 1] = line;
    text = Joined(lines);
  };
}

// The first case's first run, which exited with status 0 having written
// INSIDE, spelled out as `run` instead.
PartEdit SpellOutFirstRun(std::string run) {
  // A '*' in the marks announces a run spelled out in a field after them. Both steps belong
  // together, because merge counts the marks against the fields and refuses the line if they
  // differ. The new field is put last, so this fits a case that has no other run spelled out.
  return EditFields(2, [run = std::move(run)](std::vector<std::string>& fields) {
    fields.at(6).at(0) = '*';
    fields.push_back(run);
  });
}

// Replaces the first `from` of the text by `to`.
PartEdit Replace(std::string from, std::string to) {
  return [from = std::move(from), to = std::move(to)](std::string& text) {
    const std::size_t at = text.find(from);
    // A pattern that no longer occurs fails the test here rather than passing on an unedited part.
    // The assertion returns from this lambda alone, so the row still goes on to merge.
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  };
}

// The edit is applied to the first part alone, so an expected message that names P2 comes from
// comparing the two.
struct ForgedCase {
  const char* name;
  PartEdit edit;    // of P1
  std::string err;  // "P1", "P2" stand for the parts' paths
};

// Merges P1 edited by each row with P2 as written: each refused with what
// is wrong, status 1 and no report written.
void ExpectRefused(std::span<const ForgedCase> cases, const std::string& first, const std::string& second) {
  for (const ForgedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    // The edit works in place, so each row starts from its own copy of the part as written.
    std::string forged = first;
    c.edit(forged);
    WriteFile(dir / "P1", forged);
    WriteFile(dir / "P2", second);
    const Outcome outcome = RunScore({"merge", "-o", dir / "merged", dir / "P1", dir / "P2"});
    const std::string err = std::regex_replace(c.err, std::regex("P[0-9]"), dir.path + "/$&");
    // A row whose message ends in "byte " leaves the number to this code, as the length at which
    // the part is cut is known only after the edit. The header cut to 40 bytes, for example, must
    // be reported as cut short at byte 40.
    if (c.err.ends_with("byte ")) {
      EXPECT_EQ("locate-score: merge: " + err + std::to_string(forged.size()) + "\n", outcome.err);
    } else {
      EXPECT_EQ("locate-score: merge: " + err + "\n", outcome.err);
    }
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", ReadFile(dir / "merged"));
  }
}

// A part of another version of locate-score is refused.
TEST(LocateScoreMerge, RefusesPartsOfAnotherVersion) {
  const TempDir dir;
  ASSERT_EQ(0, RunScore({"--shard", "1/2", "-o", dir / "P1", kCareless}).status);
  ASSERT_EQ(0, RunScore({"--shard", "2/2", "-o", dir / "P2", kCareless}).status);
  std::string part = ReadFile(dir / "P2");
  // EditHeader returns a function, and the second pair of parentheses calls it on `part` at once.
  // P1 keeps its version, so the message has to name P2.
  EditHeader([](nlohmann::ordered_json& header) { header["program"]["version"] = "0.9.0"; })(part);
  WriteFile(dir / "P2", part);
  // Without -o the report would go to standard output.
  const Outcome outcome = RunScore({"merge", dir / "P1", dir / "P2"});
  EXPECT_EQ("locate-score: merge: " + (dir / "P2") +
                " was written by locate-score 0.9.0, not by this locate-score " LOCATE_SCORE_VERSION
                ": write the parts again with it\n",
            outcome.err);
  EXPECT_EQ(1, outcome.status);
}

// A part is a header line and a line a case: "c", the name, the file (empty
// for the case before's), the line, the input, the expected answer, a mark a
// run, and the runs the marks leave out, "END CODE BYTES OUTPUT".
TEST(LocateScoreShard, WritesALineACase) {
  // Both rows score the same two cases, and they differ in the marks at index 6 and 11, counted
  // from 0, which become '*' for the runs that crash and fail. These runs follow in the order of
  // their marks. In "exited 3 8 TOP-LEFT" the 8 is the length of the output, and "signalled 6 0 "
  // keeps its last space because the output is empty.
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> environment;
    std::vector<std::string> cases;  // the lines after the header, FILE for the case file
  } rows[] = {
      {"in-process",
       {},
       {},
       {"c\ta\tFILE\t1\t0 0 10 5 0 0\tTOP-LEFT\tcgcccccccccccc",
        "c\tb\t\t2\t0 0 10 5 \\x09\\xff\\\\\tERROR\tkkkkkkkkkkkkkc"}},
      {"runs that crash and fail",
       {"--program", FAKE_LOCATE_POINT_PATH},
       {"FAKE_LOCATE_POINT=crash=6,fail=11"},
       {"c\ta\tFILE\t1\t0 0 10 5 0 0\tTOP-LEFT\tcgcccc*cccc*cc\tsignalled 6 0 \texited 3 8 TOP-LEFT",
        "c\tb\t\t2\t0 0 10 5 \\x09\\xff\\\\\tERROR\tkkkkkk*kkkk*kc\tsignalled 6 0 \texited 3 5 ERROR"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TempDir dir;
    WriteFile(dir / "f.cases", "a: 0 0 10 5 0 0 => TOP-LEFT\nb: 0 0 10 5 \\t\\xff\\\\ => ERROR\n");
    std::vector<std::string> args = {"--shard", "1/1", "-o", dir / "part", dir / "f.cases"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    ASSERT_EQ(0, RunScore(args, "", row.environment).status);
    std::vector<std::string> lines = LinesOf(ReadFile(dir / "part"));
    ASSERT_FALSE(lines.empty());
    const nlohmann::ordered_json header = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(1, header["partVersion"]);
    EXPECT_EQ(nlohmann::ordered_json::array({dir / "f.cases"}), header["files"]);
    // What the probes expose goes with the part, for merge to map the regions.
    ASSERT_TRUE(header["probeExposes"].is_array());
    EXPECT_FALSE(header["probeExposes"].empty());
    std::vector<std::string> expected = row.cases;
    // The path is filled in just for the first case, because the second comes from the same file
    // and leaves the field empty.
    expected.front() = std::regex_replace(expected.front(), std::regex("FILE"), dir / "f.cases");
    // The header has been checked member by member above. With it removed, the comparison covers
    // exactly the lines of cases and would also show a line too many.
    lines.erase(lines.begin());
    EXPECT_EQ(expected, lines);
  }
}

// Parts edited by hand, cut short or made to exhaust the reader are refused,
// each with what is wrong, status 1 and no report written.
TEST(LocateScoreMerge, RefusesForgedParts) {
  using Header = nlohmann::ordered_json;
  using Fields = std::vector<std::string>;
  // Far more levels than the 64 that merge allows in a header. The row puts it in a member that
  // merge does not use, so the limit must hold while the header is being parsed.
  const std::string nested(100'000, '[');
  // Two rows below turn P1 into this report. They hold it by reference, which is fine as the edits
  // run before this test ends.
  const std::string report = RunScore({"--format", "json", kCareless}).out;
  // kCareless has 8 cases, so each of the two parts holds 4: the header is P1:1, the cases are
  // P1:2 to P1:5, and a line added at the end is P1:6. A case has 14 runs, 0 to 13, hence at most
  // 7 + 14 = 21 fields. Rows that keep a line well formed, such as the one that turns marks into
  // '-', must be caught by comparing the lines with what was recorded when they were written.
  const ForgedCase cases[] = {
      {"one run left of a case", EditFields(2, [](Fields& f) { f.at(6).resize(1); }),
       "P1:2: runs holds 1 run, not one for each implementation 0 to 13"},
      {"a run too many", EditFields(2, [](Fields& f) { f.at(6) += "b"; }),
       "P1:2: runs holds 15 runs, not one for each implementation 0 to 13"},
      {"a mark no run has", EditFields(2, [](Fields& f) { f.at(6).at(5) = 'z'; }), "P1:2: runs/5 is not a mark of a run"},
      {"a run marked spelled out but missing", EditFields(2, [](Fields& f) { f.at(6).at(3) = '*'; }),
       "P1:2: runs marks 1 run spelled out but 0 follow"},
      {"a run spelled out but not marked", EditFields(2, [](Fields& f) { f.emplace_back("exited 0 0 "); }),
       "P1:2: runs marks 0 runs spelled out but 1 follow"},
      {"no runs", EditFields(2, [](Fields& f) { f.resize(6); }),
       "P1:2: holds 6 fields, not the 7 of a case and a field for each run spelled out"},
      {"fields past any case", EditFields(2, [](Fields& f) { f.resize(40, "x"); }), "P1:2: holds more than 21 fields"},
      {"relabelled as the other part", EditHeader([](Header& h) { h["part"] = 2; }), "part 2 of 2 given twice: P1 and P2"},
      {"a part number past 32 bits", EditHeader([](Header& h) { h["part"] = 4294967297ULL; }),
       "P1:1: part is 4294967297, not a whole number from 1 to 2"},
      {"a count of parts past the most", EditHeader([](Header& h) { h["parts"] = 5000; }),
       "P1:1: parts is 5000, not a whole number from 1 to 4096"},
      {"a code past a byte", SpellOutFirstRun("exited 256 6 INSIDE"),
       "P1:2: runs/0/code is 256, not a whole number from 0 to 255"},
      {"a code of 2^40", SpellOutFirstRun("signalled 1099511627776 6 INSIDE"),
       "P1:2: runs/0/code is 1099511627776, not a whole number from 0 to 255"},
      {"a negative code", SpellOutFirstRun("exited -1 6 INSIDE"),
       "P1:2: runs/0/code is -1, not a whole number from 0 to 255"},
      {"a code not a number", SpellOutFirstRun("exited 0x1 6 INSIDE"), "P1:2: runs/0/code is not a number"},
      {"a run without its output", SpellOutFirstRun("exited 0 6"), "P1:2: runs/0 is not END CODE BYTES OUTPUT"},
      {"fewer bytes than the output", SpellOutFirstRun("exited 3 1 INSIDE"),
       "P1:2: runs/0/outputBytes is 1, not a whole number from 6 to 1048576"},
      {"a crash by signal 0", SpellOutFirstRun("signalled 0 0 "), "P1:2: runs/0/code is 0, not a signal from 1 to 64"},
      {"a crash by signal 65", SpellOutFirstRun("signalled 65 0 "), "P1:2: runs/0/code is 65, not a signal from 1 to 64"},
      {"a time-out with an exit code", SpellOutFirstRun("timed-out 200 0 "),
       "P1:2: runs/0/code is 200, but a run timed out has no exit code"},
      {"a run killed at the cap with an exit code", SpellOutFirstRun("output-capped 1 1048576 " + std::string(256, 'x')),
       "P1:2: runs/0/code is 1, but a run killed at the output cap has no exit code"},
      {"a run killed at the cap after 3 bytes", SpellOutFirstRun("output-capped 0 3 abc"),
       "P1:2: runs/0/outputBytes is 3, but a run is killed at the output cap only once it has written 1048576 bytes"},
      {"more bytes than the cap lets through", SpellOutFirstRun("exited 0 1048577 " + std::string(256, 'x')),
       "P1:2: runs/0/outputBytes is 1048577, not a whole number from 256 to 1048576"},
      {"8 bytes kept of 1000", SpellOutFirstRun("exited 0 1000 TOP-LEFT"),
       "P1:2: runs/0/output holds 8 bytes of the 1000 written, not the first 256 a run keeps"},
      {"a run not started with output", SpellOutFirstRun("not-started 2 6 INSIDE"),
       "P1:2: runs/0/outputBytes is 6, but a run not started writes nothing"},
      {"a run not started without an errno", SpellOutFirstRun("not-started 0 0 "),
       "P1:2: runs/0/code is 0, not the errno of a start that failed"},
      {"an output longer than a run keeps", SpellOutFirstRun("exited 3 300 " + std::string(300, 'x')),
       "P1:2: runs/0/output holds 300 bytes, more than the 256 a run keeps"},
      {"an end no run has", SpellOutFirstRun("melted 0 6 INSIDE"), "P1:2: runs/0/end is not a way a run ends"},
      {"a line of 1e30", EditFields(3, [](Fields& f) { f.at(3) = "1e30"; }),
       "P1:3: line is 1e+30, not a whole number from 1 to 9007199254740992"},
      {"a line of 0", EditFields(3, [](Fields& f) { f.at(3) = "0"; }),
       "P1:3: line is 0, not a whole number from 1 to 9007199254740992"},
      {"a line past what JSON keeps exactly", EditFields(3, [](Fields& f) { f.at(3) = "9007199254740993"; }),
       "P1:3: line is 9007199254740993, not a whole number from 1 to 9007199254740992"},
      {"a line not a number", EditFields(3, [](Fields& f) { f.at(3) = "4th"; }), "P1:3: line is not a number"},
      {"seconds of 1e308", EditHeader([](Header& h) { h["seconds"] = 1e308; }),
       "P1:1: seconds is 1e+308, not a number of seconds from 0 to 1e+09"},
      {"negative seconds", EditHeader([](Header& h) { h["seconds"] = -0.5; }),
       "P1:1: seconds is -0.5, not a number of seconds from 0 to 1e+09"},
      {"an expected answer not a word", EditFields(2, [](Fields& f) { f.at(5) = "MIDDLE"; }),
       "P1:2: expected is not a position word nor empty"},
      {"a string for a number", EditHeader([](Header& h) { h["items"] = "8"; }), "P1:1: items is not a number"},
      {"another version on every part", EditHeader([](Header& h) { h["program"]["version"] = "0.1.0"; }),
       "P1 was written by locate-score 0.1.0, not by this locate-score " LOCATE_SCORE_VERSION
       ": write the parts again with it"},
      {"another part version", EditHeader([](Header& h) { h = {{"partVersion", 7}, {"program", h["program"]}}; }),
       "P1 is a part of version 7, not this build's 1 or 2: write the parts again with it"},
      {"a time limit without a program", EditHeader([](Header& h) { h["options"]["timeoutMs"] = 1000; }),
       "P1:1: options/timeoutMs is given without a --program: write the parts again"},
      {"a probe exposing past the thirteen", EditHeader([](Header& h) { h["probeExposes"][0] = 8192; }),
       "P1:1: probeExposes/0 is 8192, not a whole number from 0 to 8191"},
      {"a probe not made past the thirteen", EditHeader([](Header& h) { h["probeNotMade"][0] = 8192; }),
       "P1:1: probeNotMade/0 is 8192, not a whole number from 0 to 8191"},
      {"probes of 2^20 entries", EditHeader([](Header& h) { h["probeExposes"] = std::vector<int>(1U << 20U, 0); }),
       "P1:1: probeExposes holds 1048576 probes, not the 285 of a run"},
      {"a single probe", EditHeader([](Header& h) { h["probeExposes"] = {0}; }),
       "P1:1: probeExposes holds 1 probe, not the 285 of a run"},
      {"no probe exposing but probes not made", EditHeader([](Header& h) { h["probeExposes"] = Header::array(); }),
       "P1:1: probeNotMade holds 285 probes, but probeExposes 0"},
      {"no probes where the other part has them",
       EditHeader([](Header& h) {
         // Both lists are emptied so that P1 agrees with itself. With just one of them empty, as
         // in the row before, the part is refused on its own and never gets as far as the
         // comparison with P2.
         h["probeExposes"] = Header::array();
         h["probeNotMade"] = Header::array();
       }),
       "P2 and P1 are parts of runs with different numbers of probes: write the parts again"},
      {"an input edited", EditFields(2, [](Fields& f) { f.at(4) = "0 0 10 5 0 0"; }),
       "the parts hold cases other than those of the run they were cut from: write the parts again"},
      {"every faulty run's mark made to expose it", EditFields(2, [](Fields& f) { f.at(6).replace(1, 13, 13, '-'); }),
       "P1 holds lines other than those it was written with: write the parts again"},
      {"a case dropped", [](std::string& text) { text.resize(text.rfind('\n', text.size() - 2) + 1); },
       "P1 holds 3 cases, but part 1 of 2 of a run of 8 holds 4"},
      {"an escape a part does not write", EditFields(2, [](Fields& f) { f.at(1) += "\\q"; }),
       R"(P1:2: name holds an escape other than \\ and \xhh)"},
      {"an escape cut short", EditFields(3, [](Fields& f) { f.at(4) += "\\x3"; }),
       R"(P1:3: input holds an escape other than \\ and \xhh)"},
      {"the first case without a file", EditFields(2, [](Fields& f) { f.at(2).clear(); }),
       "P1:2: file is empty with no case before it"},
      {"a row of a file in a part of one run", [](std::string& text) { text += "f\tx.cases\n"; },
       "P1:6: is not a line of a part of one run: 'c' and the fields of a case"},
      {"a member given twice", Replace(R"("parts":2,)", R"("parts":2,"parts":2,)"), "P1's header gives /parts twice"},
      {"cut short", [](std::string& text) { text.resize(text.size() / 2); }, "P1 is cut short at byte "},
      {"the header cut short", [](std::string& text) { text.resize(40); }, "P1 is cut short at byte "},
      {"empty", [](std::string& text) { text.clear(); },
       "P1 is empty, not a part of a run: write parts with --shard K/N"},
      {"deep nesting in a member of the header not read", Replace(R"("probeExposes":)", R"("x":)" + nested),
       "P1's header nests deeper than 64 levels"},
      {"a string of 2 MiB in a member of the header not read",
       Replace(R"("probeExposes":)", R"("x":")" + std::string(2U << 20U, 'x') + R"(","probeExposes":)"),
       "P1's header holds a string or number longer than 1 MiB"},
      {"a number of 2 MiB in the header", Replace(R"("items":8)", R"("items":)" + std::string(2U << 20U, '9')),
       "P1's header holds a string or number longer than 1 MiB"},
      {"a line of 17 MiB", EditFields(3, [](Fields& f) { f.at(1) = std::string(17U << 20U, 'x'); }),
       "P1:3: the line is longer than 16 MiB"},
      {"a header of 17 MiB", Replace(R"("probeExposes":)", R"("x":")" + std::string(17U << 20U, 'x') + R"(","probeExposes":)"),
       "P1:1: the line is longer than 16 MiB"},
      {"a JSON header of another program", [](std::string& text) { text = "{\"cases\": []}\n"; },
       "P1 is not a part of a run: write parts with --shard K/N"},
      {"a JSON report, not a part", [&](std::string& text) { text = report; },
       "P1 is a JSON report, not a part of a run: write parts with --shard K/N"},
      {"a part in the JSON form of earlier versions", [&](std::string& text) {
         nlohmann::ordered_json old = nlohmann::ordered_json::parse(report);
         // The member "shard" is what sets this row apart from the one before it: the same report
         // without it is called a JSON report, and with it an old part.
         old["shard"] = {{"part", 1}, {"parts", 2}, {"items", 8}};
         // With an indent the object spreads over many lines, so its first line alone is not a
         // complete JSON header and merge has to recognise the form in another way.
         text = old.dump(2) + "\n";
       },
       "P1 is a part in the JSON form of an earlier locate-score: write the parts again with this one"},
  };
  const TempDir parts;
  // The two parts are made once and read into memory for all rows. ExpectRefused writes them anew
  // into a folder for each row.
  ASSERT_EQ(0, RunScore({"--shard", "1/2", "-o", parts / "P1", kCareless}).status);
  ASSERT_EQ(0, RunScore({"--shard", "2/2", "-o", parts / "P2", kCareless}).status);
  ExpectRefused(cases, ReadFile(parts / "P1"), ReadFile(parts / "P2"));
}

// Forged rows of the files of an --each part: "f" and the file, and for a
// file not scored its status and error; the cases of a file scored follow it.
TEST(LocateScoreMerge, RefusesForgedPartsOfFiles) {
  using Fields = std::vector<std::string>;
  const TempDir dir;
  WriteFile(dir / "broken.cases", "0 0 10 5 3\n");
  // The order decides which part gets which file: the malformed one is first and so falls to part
  // 1, the part that is forged. It is not scored and has no cases, so P1 is just the header and
  // one row of four fields: "f", the file, the status and the error. A line added to it is P1:3.
  const std::string files[] = {dir / "broken.cases", kCareless};
  // Status 3 is within the range 1 to 5 and is refused for what it means, while 6 is refused for
  // the range. The files are given by path and none is passed over, so this part has no lines of
  // kind "p", and one added to it is refused as an unknown kind.
  const ForgedCase cases[] = {
      {"a status not of a file not scored", EditFields(2, [](Fields& f) { f.at(2) = "3"; }),
       "P1:2: status is 3, not the 1 or 5 of a file not scored"},
      {"a status past the statuses", EditFields(2, [](Fields& f) { f.at(2) = "6"; }),
       "P1:2: status is 6, not a whole number from 1 to 5"},
      {"no error for a file not scored", EditFields(2, [](Fields& f) { f.at(3).clear(); }),
       "P1:2: error is empty for a file not scored"},
      {"a row of three fields", EditFields(2, [](Fields& f) { f.resize(3); }),
       "P1:2: holds 3 fields, not the 2 of a file scored nor the 4 of one not scored"},
      {"a case of a file not scored", [](std::string& text) { text += "c\ta\tb.cases\t1\t0 0 10 5 3 2\tINSIDE\tbbbbbbbbbb-bbb\n"; },
       "P1:3: holds a case of no file scored"},
      {"a line of neither kind", [](std::string& text) { text += "x\n"; },
       "P1:3: is not a line of a part of files: 'f' or 'c' and its fields"},
      {"a file passed over in a part of the form before them", [](std::string& text) { text += "p\tx\n"; },
       "P1:3: is not a line of a part of files: 'f' or 'c' and its fields"},
      {"an error edited", EditFields(2, [](Fields& f) { f.at(3) += "!"; }),
       "the parts hold files other than those of the run they were cut from: write the parts again"},
  };
  ASSERT_EQ(0, RunScore({"--each", "--shard", "1/2", "-o", dir / "P1", files[0], files[1]}).status);
  ASSERT_EQ(0, RunScore({"--each", "--shard", "2/2", "-o", dir / "P2", files[0], files[1]}).status);
  ExpectRefused(cases, ReadFile(dir / "P1"), ReadFile(dir / "P2"));
}

// Forged lines of the files an --each part passed over: "p" and the path,
// after the line of the file they were found with.
TEST(LocateScoreMerge, RefusesForgedFilesPassedOver) {
  using Fields = std::vector<std::string>;
  const TempDir dir;
  const std::string folder = dir / "class";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  // Two files to score give each of the two parts one. README is the file the folder's run passes
  // over, and its line goes with the file "a" in part 1.
  WriteFile(folder + "/a", ReadFile(kCareless));
  WriteFile(folder + "/b", ReadFile(kCareless));
  WriteFile(folder + "/README", "");
  const ForgedCase cases[] = {
      {"a file passed over of three fields", EditFields(3, [](Fields& f) { f.emplace_back("x"); }),
       "P1:3: holds 3 fields, not the 2 of a file passed over"},
      {"a file passed over before any file", Replace("\nf\t", "\np\tx\nf\t"),
       "P1:2: holds a file passed over before any file"},
      {"a file passed over edited", EditFields(3, [](Fields& f) { f.at(1) += "!"; }),
       "P1 holds lines other than those it was written with: write the parts again"},
  };
  ASSERT_EQ(0, RunScore({"--each", "--shard", "1/2", "-o", dir / "P1", folder}).status);
  ASSERT_EQ(0, RunScore({"--each", "--shard", "2/2", "-o", dir / "P2", folder}).status);
  ASSERT_EQ('p', LinesOf(ReadFile(dir / "P1")).at(2).front());
  ExpectRefused(cases, ReadFile(dir / "P1"), ReadFile(dir / "P2"));
}

// A file given twice, by its path or by another name of it, is refused
// before any part is read.
TEST(LocateScoreMerge, RefusesAFileGivenTwice) {
  const TempDir dir;
  // The part is 1/1 and complete, so merge would take it if given once. What it refuses can then
  // only be the second name.
  ASSERT_EQ(0, RunScore({"--shard", "1/1", "-o", dir / "part", kCareless}).status);
  std::filesystem::create_hard_link(dir / "part", dir / "link");
  std::filesystem::create_symlink(dir / "part", dir / "symlink");
  // The same path twice is named once in the message, while two names of one file are both given,
  // in the order of the arguments. Telling the links needs more than a comparison of paths.
  const struct {
    const char* name;
    const char* other;
    std::string err;  // "D/" stands for the folder
  } cases[] = {
      {"the same path", "part", "D/part is given twice"},
      {"a hard link", "link", "D/part and D/link are one file, given twice"},
      {"a symbolic link", "symlink", "D/part and D/symlink are one file, given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunScore({"merge", dir / "part", dir / c.other});
    const std::string err = std::regex_replace(c.err, std::regex("D/"), dir.path + "/");
    EXPECT_EQ("locate-score: merge: " + err + "\n", outcome.err);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", outcome.out);
  }
}

// Out of memory, merge says so and ends with status 1: a part that claims
// more cases than there is room for, under a lowered limit of memory.
TEST(LocateScoreMerge, SaysWhenOutOfMemory) {
  // The constant is known when this is compiled, but the skip is done at run time so that the test
  // is listed as skipped, with the reason, and not silently absent.
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory is more than the limit";
  const TempDir dir;
  ASSERT_EQ(0, RunScore({"--shard", "1/1", "-o", dir / "part", kCareless}).status);
  std::string part = ReadFile(dir / "part");
  // The claimed number of cases must be far beyond the few in the file, or there would be nothing
  // large to make room for.
  EditHeader([](nlohmann::ordered_json& header) { header["items"] = 50'000'000; })(part);
  WriteFile(dir / "part", part);
  // Room for its cases is made by the file's size, here 2 GB of holes.
  std::filesystem::resize_file(dir / "part", std::uintmax_t{2} << 30U);
  // The limit is set in a shell of its own so that it does not reach the test program. The
  // arguments after the script become $0 and $1, which spares quoting the paths, and exec puts
  // locate-score in the shell's place, so the status and the error output are its own. ulimit -v
  // counts in KiB, so the limit is about 1 GB, less than the size given to the file.
  const Outcome outcome = RunProcess("/bin/sh", {"-c", R"(ulimit -v 1000000 && exec "$0" merge "$1")",
                                                 LOCATE_SCORE_PATH, dir / "part"}, "");
  EXPECT_EQ("locate-score: out of memory\n", outcome.err);
  EXPECT_EQ(1, outcome.status);
}

// A folder, a FIFO, or a file that cannot be opened, given as a part.
TEST(LocateScoreMerge, RefusesWhatIsNoFile) {
  const TempDir dir;
  ASSERT_EQ(0, RunScore({"--shard", "1/1", "-o", dir / "part", kCareless}).status);
  const struct {
    std::string part;
    std::string err;
  } cases[] = {
      {dir.path, dir.path + " is a folder, not a part of a run: write parts with --shard K/N"},
      {dir / "gone", "cannot read " + (dir / "gone") + ": No such file or directory"},
      {dir / "fifo", dir / "fifo" + " is a FIFO, not a regular file, not a part of a run: merge reads parts from files"},
  };
  // Nothing ever writes to this FIFO. An ordinary open for reading would wait for a writer without
  // end, so merge has to find out what the path is before it opens it that way.
  ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    // A good part comes first, so the message must name the second argument and not simply the
    // first.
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
  // The cases are named c0 to c10, which makes their place in the file readable from the parts.
  for (int i = 0; i < 11; ++i) text += 'c' + (std::to_string(i) + ": 0 0 10 5 3 2 => INSIDE\n");
  WriteFile(dir / "eleven.cases", text);
  std::vector<std::size_t> sizes;
  std::vector<std::string> names;
  // The parts are run and read in the order 1, 2, 3 and their names are collected in that order.
  // The comparison at the end thus holds only if every part is an unbroken stretch of the file and
  // the stretches follow each other.
  for (int part = 1; part <= 3; ++part) {
    const std::string path = dir / ("part-" + std::to_string(part));
    ASSERT_EQ(0, RunScore({"--shard", std::to_string(part) + "/3", "-o", path, dir / "eleven.cases"}).status);
    const std::vector<std::string> lines = LinesOf(ReadFile(path));
    // One is taken off for the header line.
    sizes.push_back(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      // The name lies between the first two tabs: in "c\tc10\t..." it starts at 2, the next tab is
      // at 5, and 5 - 2 = 3 characters give "c10".
      names.emplace_back(line.substr(2, line.find('\t', 2) - 2));
    }
  }
  // Sorting leaves open which of the parts is the shorter one.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ((std::vector<std::size_t>{3, 4, 4}), sizes);
  std::vector<std::string> inOrder;
  inOrder.reserve(11);
  for (int i = 0; i < 11; ++i) inOrder.push_back("c" + std::to_string(i));
  EXPECT_EQ(inOrder, names);
}

// Wrong arguments end with status 1, nothing on standard output, and the message followed by the
// hint to --help. Merge's refusals of a part's content, tested above, have no such hint.
TEST(LocateScoreShard, UsageErrors) {
  const std::string tryHelp = "Try 'locate-score --help' for more information.\n";
  // The messages name an option in its full form, or by its letter: "--timeout=5" is reported as
  // --timeout-ms, and in "-vj" the -v is accepted and just -j refused. The row that writes over a
  // part names the example file itself as the report, so this refusal has to come before anything
  // is opened for writing.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"part 0", {"--shard", "0/3", kCareless}, "--shard takes K/N, part K of N from 1 to 4096, not '0/3'"},
      {"part beyond the count", {"--shard", "4/3", kCareless}, "--shard takes K/N, part K of N from 1 to 4096, not '4/3'"},
      {"no count", {"--shard=3", kCareless}, "--shard takes K/N, part K of N from 1 to 4096, not '3'"},
      {"a format", {"--shard", "1/2", "--format", "tap", kCareless},
       "--shard writes a part of the run, not a report in tap: give --format to locate-score merge, which writes the "
       "reports"},
      {"even json, which a part is not", {"--shard", "1/2", "--format", "json", "-o", "-", kCareless},
       "--shard writes a part of the run, not a report in json: give --format to locate-score merge, which writes the "
       "reports"},
      {"merge given run options", {"merge", "--program", LOCATE_POINT_PATH, kCareless},
       "merge takes --format, -o, -v, --json-schema and --min-exposed, not --program; the parts hold the rest"},
      {"merge given jobs", {"merge", "-vj", "4", kCareless},
       "merge takes --format, -o, -v, --json-schema and --min-exposed, not -j; the parts hold the rest"},
      {"merge given a time limit", {"merge", "--timeout=5", kCareless},
       "merge takes --format, -o, -v, --json-schema and --min-exposed, not --timeout-ms; the parts hold the rest"},
      {"merge given --each", {"merge", kCareless, "--each"},
       "merge takes --format, -o, -v, --json-schema and --min-exposed, not --each; the parts hold the rest"},
      {"merge with no part", {"merge", "-v"}, "merge: no part given"},
      {"merge writing over a part", {"merge", "-o", kCareless, kCareless},
       "the report '" + kCareless + "' would write over the part '" + kCareless + "'"},
      {"--each with a format of one run", {"--each", "--format", "tap", kCareless},
       "--each writes text, json, markdown, html or csv, not tap"},
      {"-v with --each", {"--each", "-v", kCareless},
       "-v adds the analyses to the text report of one run, and --each has none"},
      {"--cases-named without --each", {"--cases-named", "*.txt", kCareless},
       "--cases-named picks the case files in the folders of --each: give --each"},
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
