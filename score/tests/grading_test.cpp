// Tests of locate-score for grading a class: --each over a folder of student
// files in every format of rows, and the autograder's results.json.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

using Json = nlohmann::json;

const std::string kWrongLine = "called-outside: 0 0 10 5 3 2 => OUTSIDE\n";
const std::string kMalformedLine = "0 0 10 5 5 0 TOP\n";

// The CSV's header, then what its columns of implementations hold for a row
// that exposes all thirteen, for one of careless.cases (9 and 10), for one
// that exposes none and for a row not scored.
const std::string kCsvHeader =
    "file,student,cases,valid,wrong,exposed,surviving,smallest_set,error,exposes_1,exposes_2,exposes_3,exposes_4,exposes_5,"
    "exposes_6,exposes_7,exposes_8,exposes_9,exposes_10,exposes_11,exposes_12,exposes_13\r\n";
const std::string kExposesAll = ",1,1,1,1,1,1,1,1,1,1,1,1,1";
const std::string kExposesCareless = ",0,0,0,0,0,0,0,0,1,1,0,0,0";
const std::string kExposesNone = ",0,0,0,0,0,0,0,0,0,0,0,0,0";
const std::string kNotScored(13, ',');

// A student's file, what it holds and the cells of its row after the file's
// name, as CSV gives them.
struct Student {
  std::string text;
  std::string cells;
};

std::vector<Student> Kinds() {
  const std::string careless = ReadFile(kCareless);
  return {
      {ReadFile(kAllThirteen), "15,15,0,13,,13," + kExposesAll},
      {careless, "8,8,0,2,1 2 3 4 5 6 7 8 11 12 13,2," + kExposesCareless},
      {careless + kWrongLine, "9,8,1,2,1 2 3 4 5 6 7 8 11 12 13,2," + kExposesCareless},
  };
}

// 300 student files in `dir`, the kinds in turn; student-150 has a malformed
// third line. Returns their paths in order.
std::vector<std::string> WriteClass(const TempDir& dir) {
  const std::vector<Student> kinds = Kinds();
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < 300; ++i) {
    std::string number = std::to_string(i);
    paths.push_back(dir / ("student-" + std::string(3 - number.size(), '0') + number + ".cases"));
    WriteFile(paths.back(), i == 150 ? "a: 1 => ERROR\nb: 1 => ERROR\n" + kMalformedLine : kinds[i % 3].text);
  }
  return paths;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), {}};
}

// One run over a folder of 300 files writes their rows, in name order, as
// text, CSV and JSON; the malformed file gets its row with its error and the
// others are scored; the exit status is the malformed file's, 5.
TEST(LocateScoreEach, ClassOfThreeHundredInEveryFormat) {
  const TempDir students;
  const std::vector<std::string> paths = WriteClass(students);
  const TempDir dir;
  const Outcome outcome = RunScore({"--each", "-o", dir / "rows.txt", "--format", "csv", "-o", dir / "rows.csv",
                                    "--format", "json", "-o", dir / "rows.json", students.path});
  EXPECT_EQ(5, outcome.status) << outcome.err;
  EXPECT_EQ("300 files, 1 not scored for errors\n", outcome.out) << "the summary line, no report being there";
  EXPECT_EQ("", outcome.err);

  const std::string malformed = paths[150] + ":3: no '=>' between the input and the expected answer";
  const std::vector<Student> kinds = Kinds();

  const std::string csv = ReadFile(dir / "rows.csv");
  std::string expectedCsv = kCsvHeader;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string student = std::filesystem::path(paths[i]).filename();
    const std::string notScored = ",,,,,," + malformed;
    expectedCsv += paths[i] + "," + student + "," + (i == 150 ? notScored + kNotScored : kinds[i % 3].cells) + "\r\n";
  }
  EXPECT_EQ(expectedCsv, csv);

  const std::vector<std::string> text = Lines(ReadFile(dir / "rows.txt"));
  ASSERT_EQ(320U, text.size()) << "the table, the summary line and the class block";
  EXPECT_EQ((std::vector<std::string>{"file", "cases", "valid", "wrong", "exposed", "surviving", "smallest",
                                      "set", "error"}),
            Words(text[0]));
  EXPECT_EQ(text[0].find("cases") + 5, text[1].find(" 15") + 3) << "counts aligned to the right";
  EXPECT_EQ((std::vector<std::string>{paths[1], "8", "8", "0", "2", "1", "2", "3", "4", "5", "6", "7", "8",
                                      "11", "12", "13", "2"}),
            Words(text[2]));
  EXPECT_EQ(paths[150], Words(text[151]).front());
  EXPECT_TRUE(text[151].ends_with("  " + malformed)) << text[151];
  EXPECT_EQ("", text[301]);
  EXPECT_EQ("300 files, 1 not scored for errors", text[302]);
  EXPECT_EQ("The class: 299 of 300 files scored, 100 with wrong cases", text[304]);

  const Json json = Json::parse(ReadFile(dir / "rows.json"));
  ASSERT_EQ(300U, json["files"].size());
  ASSERT_EQ(300U, json["reports"].size());
  EXPECT_EQ(Json::parse(R"({"file": ")" + paths[2] + R"(", "student": "student-002.cases", "cases": 9, "valid": 8, "wrong": 1, "exposed": 2,
      "surviving": [1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13], "smallestSet": 2, "error": null, "errors": [], "status": 3})"),
            json["files"][2]);
  EXPECT_EQ(Json::parse(R"({"file": ")" + paths[150] + R"(", "student": "student-150.cases", "cases": null, "valid": null, "wrong": null,
      "exposed": null, "surviving": null, "smallestSet": null, "error": ")" + malformed + R"(", "errors": [")" + malformed + R"("], "status": 5})"),
            json["files"][150]);
  EXPECT_TRUE(json["reports"][150].is_null());
  EXPECT_EQ("exposed 13 of 13 faulty implementations · 15 cases, 0 wrong", json["reports"][0]["summary"]["line"]);
  EXPECT_EQ(paths[0], json["reports"][0]["cases"][0]["file"]);
}

// Twelve student files of the three kinds in `dir`/twelve, then a malformed
// one; returns the folder.
std::string WriteTwelve(const TempDir& dir) {
  const std::vector<Student> kinds = Kinds();
  std::string twelve = dir / "twelve";
  std::filesystem::create_directory(twelve);
  for (std::size_t i = 0; i < 12; ++i) {
    WriteFile(twelve + (i < 10 ? "/student-0" : "/student-") + std::to_string(i) + ".cases",
              kinds[i % kinds.size()].text);
  }
  WriteFile(twelve + "/student-12.cases", kMalformedLine);
  return twelve;
}

// A program in `dir` that adds the pid of the process that started it to
// $RUN_LOG for each run, then runs as locate-point.
std::string LoggingProgram(const TempDir& dir) {
  std::string program = dir / "logging";
  WriteFile(program, "#!/bin/sh\necho $PPID >> \"$RUN_LOG\"\nexec '" LOCATE_POINT_PATH "' \"$@\"\n");
  chmod(program.c_str(), 0755);
  return program;
}

struct SharedRowsCase {
  const char* name;
  bool program;  // run through a program rather than in-process
};

void PrintTo(const SharedRowsCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreEachShared : public testing::TestWithParam<SharedRowsCase> {};

// A run an earlier file made is not made again, and the rows are the same
// bytes as when every case is run, in text, CSV and JSON.
TEST_P(LocateScoreEachShared, RowsAsWhenEveryCaseIsRun) {
  const TempDir dir;
  const std::string twelve = WriteTwelve(dir);
  std::vector<std::string> mode;
  if (GetParam().program) mode = {"--program", LoggingProgram(dir), "-j", "4"};
  std::vector<Outcome> outcomes;
  for (const char* share : {"shared", "each"}) {
    const std::string rows = dir / share;
    std::vector<std::string> args = mode;
    if (std::string(share) == "each") args.emplace_back("--no-share-runs");
    args.insert(args.end(), {"--each", "-o", rows + ".txt", "--format", "csv", "-o", rows + ".csv", "--format",
                             "json", "-o", rows + ".json", twelve});
    outcomes.push_back(RunScore(args, "", {"RUN_LOG=" + rows + ".log"}));
  }
  EXPECT_EQ(5, outcomes[0].status) << outcomes[0].err;
  EXPECT_EQ("13 files, 1 not scored for errors\n", outcomes[0].out);
  EXPECT_EQ(outcomes[0].out, outcomes[1].out);
  EXPECT_EQ(outcomes[0].status, outcomes[1].status);
  for (const char* extension : {".txt", ".csv", ".json"}) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(ReadFile(dir / "shared" + extension), ReadFile(dir / "each" + extension));
  }
}

INSTANTIATE_TEST_SUITE_P(Each, LocateScoreEachShared,
                         testing::Values(SharedRowsCase{"InProcess", false}, SharedRowsCase{"Program", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// --each runs every file's cases from one pool of workers, and a run an
// earlier file made is not made again: twelve files of three kinds cost the
// runs of three, and the probes of the map once for all files, from four
// workers (and the check of the program) in all.
TEST(LocateScoreEach, OnePoolAndSharedRunsForAllFiles) {
  const TempDir dir;
  const std::string twelve = WriteTwelve(dir);
  const std::string three = dir / "three";
  std::filesystem::create_directory(three);
  const std::vector<Student> kinds = Kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    WriteFile(three + "/student-0" + std::to_string(i) + ".cases", kinds[i].text);
  }
  const std::string program = LoggingProgram(dir);
  const auto run = [&](const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--each", "--program", program, "-j", "4", "--format", "json", "-o", dir / name + ".json"});
    const Outcome outcome = RunScore(args, "", {"RUN_LOG=" + (dir / name) + ".log"});
    EXPECT_NE(1, outcome.status) << outcome.err;
    return Lines(ReadFile(dir / name + ".log"));
  };
  const std::vector<std::string> ofThree = run("three", {three});
  const std::vector<std::string> shared = run("shared", {twelve});
  const std::vector<std::string> each = run("each", {"--no-share-runs", twelve});
  EXPECT_EQ(ofThree.size(), shared.size()) << "runs of the later files shared";
  EXPECT_LT(shared.size(), each.size());
  for (const std::vector<std::string>& log : {shared, each}) {
    EXPECT_LE(std::set<std::string>(log.begin(), log.end()).size(), 5U) << "four workers and the check of the program";
  }
}

struct EachStatusCase {
  const char* name;
  std::vector<std::size_t> kinds;  // into Kinds(); 3 is a malformed file, 4 one that does not exist
  int status;
};

void PrintTo(const EachStatusCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreEachStatus : public testing::TestWithParam<EachStatusCase> {};

TEST_P(LocateScoreEachStatus, IsTheWorstFiles) {
  const TempDir dir;
  const std::vector<Student> kinds = Kinds();
  std::vector<std::string> args = {"--each", "--format", "csv"};
  for (std::size_t i = 0; i < GetParam().kinds.size(); ++i) {
    const std::size_t kind = GetParam().kinds[i];
    args.push_back(dir / ("file-" + std::to_string(i) + ".cases"));
    if (kind < 4) WriteFile(args.back(), kind < kinds.size() ? kinds[kind].text : kMalformedLine);
  }
  const Outcome outcome = RunScore(args);
  EXPECT_EQ(GetParam().status, outcome.status) << outcome.out << outcome.err;
  EXPECT_EQ(GetParam().kinds.size() + 1, Lines(outcome.out).size());
}

const EachStatusCase kEachStatusCases[] = {
    {"EveryFileExposesAll", {0, 0}, 0},
    {"OneFileExposesTooFew", {0, 1, 0}, 2},
    {"AWrongCaseOverTooFew", {1, 2, 0}, 3},
    {"AMalformedFileOverAWrongCase", {2, 3, 1}, 5},
    {"AFileNotReadOverAMalformedOne", {3, 0, 4, 3}, 1},
};
INSTANTIATE_TEST_SUITE_P(Worst, LocateScoreEachStatus, testing::ValuesIn(kEachStatusCases),
                         [](const auto& row) { return std::string(row.param.name); });

// What a test makes in its folder: a file holding `text`, a folder, a FIFO, a
// socket, or a symbolic link to `text`.
enum class Made { File, Folder, Fifo, Socket, Link };

struct Entry {
  std::string path;  // in the folder
  Made made = Made::File;
  std::string text{};
};

bool Make(const TempDir& dir, const Entry& entry) {
  const std::string path = dir / entry.path;
  switch (entry.made) {
    case Made::File: WriteFile(path, entry.text); return true;
    case Made::Folder: return mkdir(path.c_str(), 0700) == 0;
    case Made::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Made::Link: return symlink(entry.text.c_str(), path.c_str()) == 0;
    case Made::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own type
      const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) close(fd);
      return bound;
    }
  }
  return false;
}

// `text` with every '@' replaced by `folder`.
std::string In(const std::string& folder, std::string text) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size())) {
    text.replace(at, 1, folder);
  }
  return text;
}

struct FolderCase {
  const char* name;
  std::vector<Entry> entries;     // made in turn in the test's folder
  std::vector<std::string> args;  // after --each --format csv; '@' stands for the folder
  std::string rows;               // the CSV after its header, a row a line
  std::string err;               // the messages, then the summary line
  int status;
  std::string input{};           // standard input, which "-" reads
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class LocateScoreEachFolder : public testing::TestWithParam<FolderCase> {};

// A folder given stands for its regular files and its folders, each folder
// one student whose files are scored together; any other entry gets its row
// and is never opened, so a FIFO does not block; a run of no row is no
// success; a row not read (status 1) outweighs a malformed file (5), which
// outweighs the others' scores.
TEST_P(LocateScoreEachFolder, RowsOfWhatIsInIt) {
  const FolderCase& c = GetParam();
  const TempDir dir;
  for (const Entry& entry : c.entries) ASSERT_TRUE(Make(dir, entry)) << entry.path << ": " << std::strerror(errno);
  std::vector<std::string> args = {"--each", "--format", "csv"};
  for (const std::string& arg : c.args) args.push_back(In(dir.path, arg));
  const Outcome outcome = RunScore(args, c.input);
  std::string rows;
  for (const std::string& line : Lines(c.rows)) rows += In(dir.path, line) + "\r\n";
  EXPECT_EQ(kCsvHeader + rows, outcome.out);
  EXPECT_EQ(c.err, outcome.err);
  EXPECT_EQ(c.status, outcome.status);
}

// A batch as a course's site gives it: its own files at the top, a
// student's notes beside the cases, and a student who handed in only notes.
std::vector<Entry> DownloadedBatch() {
  return {{"LICENSE", Made::File, "Free.\n"},
          {"README.md", Made::File, "Read me.\n"},
          {"submission_metadata.yml", Made::File, "id: 1\n"},
          {"alice", Made::Folder},
          {"alice/cases.txt", Made::File, ReadFile(kCareless)},
          {"alice/notes.md", Made::File, "Notes.\n"},
          {"bob", Made::Folder},
          {"bob/notes.md", Made::File, "Notes.\n"},
          {"carol.cases", Made::File, ReadFile(kCareless)}};
}

const std::string kCarelessCells = ",8,8,0,2,1 2 3 4 5 6 7 8 11 12 13,2," + kExposesCareless + "\n";
const std::string kNoRead = ",,,,,,,";

const FolderCase kFolderCases[] = {
    {"NothingButADotFile", {{".notes.cases", Made::File, ReadFile(kCareless)}}, {"@"}, "",
     "locate-score: no case file to score\n0 files, 0 not scored for errors\n", 2},
    {"FolderPerStudent",
     {{"alice", Made::Folder},
      {"alice/cases.txt", Made::File, ReadFile(kCareless)},
      {"bob", Made::Folder},
      {"bob/a.cases", Made::File, ReadFile(kAllThirteen)},
      {"bob/b.cases", Made::File, kWrongLine},
      {"carol", Made::Folder},
      {"erin", Made::Folder},
      {"erin/cases.txt", Made::File, ReadFile(kCareless)},
      {"erin/old", Made::Folder},
      {"erin/old/cases.txt", Made::File, kMalformedLine},
      {"loose.cases", Made::File, ReadFile(kCareless)}},
     {"@/"},
     "@/alice,alice" + kCarelessCells + "@/bob,bob,16,15,1,13,,13," + kExposesAll +
         "\n@/carol,carol,0,0,0,0,1 2 3 4 5 6 7 8 9 10 11 12 13,0," + kExposesNone + "\n" +
         "@/erin,erin" + kCarelessCells + "@/loose.cases,loose.cases" + kCarelessCells,
     "5 files, 0 not scored for errors\n", 3},
    {"AFolderGivenIsNoStudent",
     {{"alice", Made::Folder},
      {"alice/a.cases", Made::File, ReadFile(kCareless)},
      {"alice/b.cases", Made::File, ReadFile(kCareless)}},
     {"@/alice", "@/alice/a.cases"},
     "@/alice/a.cases,a.cases" + kCarelessCells + "@/alice/b.cases,b.cases" + kCarelessCells + "@/alice/a.cases,a.cases" + kCarelessCells,
     "3 files, 0 not scored for errors\n", 2},
    {"EntriesThatAreNotRegularFiles",
     {{"good.cases", Made::File, ReadFile(kCareless)},
      {"pipe", Made::Fifo},
      {"socket", Made::Socket},
      {"zero", Made::Link, "/dev/zero"},
      {"dangling", Made::Link, "nowhere.cases"}},
     {"@"},
     "@/dangling,dangling" + kNoRead + "@/dangling: cannot read: No such file or directory" + kNotScored +
         "\n@/good.cases,good.cases" + kCarelessCells + "@/pipe,pipe" + kNoRead +
         "\"@/pipe: cannot read: a FIFO, not a regular file\"" + kNotScored + "\n@/socket,socket" + kNoRead +
         "\"@/socket: cannot read: a socket, not a regular file\"" + kNotScored + "\n@/zero,zero" + kNoRead +
         "\"@/zero: cannot read: a character device, not a regular file\"" + kNotScored + "\n",
     "5 files, 4 not scored for errors\n", 1},
    {"AFifoInAStudentsFolder",
     {{"alice", Made::Folder}, {"alice/cases.txt", Made::File, ReadFile(kCareless)}, {"alice/pipe", Made::Fifo}},
     {"@"},
     "@/alice,alice" + kNoRead + "\"@/alice/pipe: cannot read: a FIFO, not a regular file\"" + kNotScored + "\n",
     "1 file, 1 not scored for errors\n", 1},
    {"AStudentsMalformedFileOverTheOthersScores",
     {{"alice", Made::Folder},
      {"alice/a.cases", Made::File, ReadFile(kCareless)},
      {"alice/b.cases", Made::File, kMalformedLine},
      {"bob.cases", Made::File, ReadFile(kCareless) + kWrongLine}},
     {"@"},
     "@/alice,alice" + kNoRead + "@/alice/b.cases:1: no '=>' between the input and the expected answer" + kNotScored +
         "\n@/bob.cases,bob.cases,9,8,1,2,1 2 3 4 5 6 7 8 11 12 13,2," + kExposesCareless + "\n",
     "2 files, 1 not scored for errors\n", 5},
    // Standard input is read by the first row that names it, whatever the
    // files around it, which leave a later one nothing.
    {"StandardInputAmongTheFiles",
     {{"a.cases", Made::File, ReadFile(kCareless)}, {"b.cases", Made::File, kMalformedLine}},
     {"-", "@", "-"},
     R"("'-","'-",9,8,1,2,1 2 3 4 5 6 7 8 11 12 13,2,)" + kExposesCareless + "\n@/a.cases,a.cases" + kCarelessCells +
         "@/b.cases,b.cases" + kNoRead + "@/b.cases:1: no '=>' between the input and the expected answer" + kNotScored +
         "\n" + R"("'-","'-",0,0,0,0,1 2 3 4 5 6 7 8 9 10 11 12 13,0,)" + kExposesNone + "\n",
     "4 files, 1 not scored for errors\n", 5, ReadFile(kCareless) + kWrongLine},
    {"ALineOverTheCap",
     {{"zeros.cases", Made::File, "a: 1 => ERROR\n" + std::string(2 << 20, '\0')}},
     {"@"},
     "@/zeros.cases,zeros.cases" + kNoRead + "@/zeros.cases:2: line longer than 1 MiB (1048576 bytes): the rest of the file is not read" + kNotScored + "\n",
     "1 file, 1 not scored for errors\n", 5},
    // What a downloaded batch holds beside the cases is passed over, and a
    // student with no case file left is scored as one with no case.
    {"ABatchAsDownloaded", DownloadedBatch(), {"@"},
     "@/alice,alice" + kCarelessCells + "@/bob,bob,0,0,0,0,1 2 3 4 5 6 7 8 9 10 11 12 13,0," + kExposesNone + "\n" +
         "@/carol.cases,carol.cases" + kCarelessCells,
     "3 files, 0 not scored for errors\n", 2},
    {"CasesNamedTakesOnlyWhatItNames",
     {{"a.in", Made::File, ReadFile(kCareless)},
      {"alice", Made::Folder},
      {"alice/x.in", Made::File, ReadFile(kCareless)},
      {"alice/y.txt", Made::File, kMalformedLine},
      {"b.cases", Made::File, ReadFile(kCareless)},
      {"c.txt", Made::File, kMalformedLine}},
     {"--cases-named", "*.in", "--cases-named=*.cases", "@"},
     "@/a.in,a.in" + kCarelessCells + "@/alice,alice" + kCarelessCells + "@/b.cases,b.cases" + kCarelessCells,
     "3 files, 0 not scored for errors\n", 2},
    {"AFileGivenIsACaseFileWhateverItsName",
     {{"notes.md", Made::File, kMalformedLine}},
     {"@/notes.md"},
     "@/notes.md,notes.md" + kNoRead + "@/notes.md:1: no '=>' between the input and the expected answer" + kNotScored + "\n",
     "1 file, 1 not scored for errors\n", 5},
    {"AStudentsErrorsAfterTheFirstCounted",
     {{"alice", Made::Folder},
      {"alice/a.cases", Made::File, kMalformedLine},
      {"alice/b.cases", Made::File, kMalformedLine + kMalformedLine}},
     {"@"},
     "@/alice,alice" + kNoRead + "@/alice/a.cases:1: no '=>' between the input and the expected answer (and 2 more)" + kNotScored + "\n",
     "1 file, 1 not scored for errors\n", 5},
};
INSTANTIATE_TEST_SUITE_P(Each, LocateScoreEachFolder, testing::ValuesIn(kFolderCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The text report lists what was passed over after its table; the JSON rows
// name each student and every error of a row.
TEST(LocateScoreEach, TellsOfABatchAsDownloaded) {
  const TempDir dir;
  std::vector<Entry> entries = DownloadedBatch();
  entries.push_back({"erin", Made::Folder});
  entries.push_back({"erin/a.cases", Made::File, kMalformedLine + kMalformedLine});
  for (const Entry& entry : entries) ASSERT_TRUE(Make(dir, entry)) << entry.path;
  const std::string batch = dir / "batch";
  const Outcome outcome = RunScore({"--each", "--format", "json", "-o", batch + ".json", "--format", "text", dir.path});
  EXPECT_EQ(5, outcome.status) << outcome.err;
  const std::string text = outcome.out;
  EXPECT_NE(std::string::npos,
            text.find(In(dir.path, "\nPassed over, not case files:\n  @/LICENSE\n  @/README.md\n"
                                   "  @/submission_metadata.yml\n  @/alice/notes.md\n  @/bob/notes.md\n\n4 files")))
      << text;
  EXPECT_EQ(std::string::npos, text.find("student")) << "the table leaves the student's column out";
  const nlohmann::json rows = nlohmann::json::parse(ReadFile(batch + ".json")).at("files");
  std::vector<std::string> students;
  for (const nlohmann::json& row : rows) students.push_back(row.at("student"));
  EXPECT_EQ((std::vector<std::string>{"alice", "bob", "carol.cases", "erin"}), students);
  EXPECT_EQ(nlohmann::json::array(), rows.at(0).at("errors"));
  const std::string noArrow = ": no '=>' between the input and the expected answer";
  EXPECT_EQ((nlohmann::json{dir / "erin/a.cases:1" + noArrow, dir / "erin/a.cases:2" + noArrow}),
            rows.at(3).at("errors"));
  EXPECT_EQ(rows.at(3).at("errors").at(0), rows.at(3).at("error"));
}

// A field with a comma, a quote or a line end is quoted, its quotes doubled;
// a name or an error that a spreadsheet would run as a formula starts with a
// quote, and the counts are left as they are.
TEST(LocateScoreEach, CsvQuotesWhatNeedsIt) {
  const std::string careless = ReadFile(kCareless);
  const std::string cells = Kinds()[1].cells;
  const std::string notAWord =
      ":1: 'top' is not a position word (OUTSIDE, INSIDE, TOP-LEFT, TOP-RIGHT, BOTTOM-LEFT, "
      "BOTTOM-RIGHT, LEFT, RIGHT, TOP, BOTTOM, ERROR) nor empty\"";
  const struct {
    const char* name;
    std::string file;  // in a fresh folder, the working one
    std::string text;
    std::string row;   // as written
  } cases[] = {
      {"a name with a comma and quotes", "smith, \"jo\".cases", careless,
       R"("smith, ""jo"".cases","smith, ""jo"".cases",)" + cells},
      {"an error with commas", "bad.cases", "1 => top\n", "bad.cases,bad.cases,,,,,,,\"bad.cases" + notAWord + kNotScored},
      {"a name with a line feed, escaped", "a\nb.cases", careless, "a\\nb.cases,a\\nb.cases," + cells},
      {"a name with a terminal's controls and a byte not UTF-8, escaped", "\x1b[2J\x1b]0;owned\a\xff.cases",
       careless, R"(\x1B[2J\x1B]0;owned\x07\xFF.cases,\x1B[2J\x1B]0;owned\x07\xFF.cases,)" + cells},
      {"a formula's sign inside a name", "a=b+c.cases", careless, "a=b+c.cases,a=b+c.cases," + cells},
      {"a name that is a formula", R"(=HYPERLINK("x.test","y").cases)", careless,
       R"("'=HYPERLINK(""x.test"",""y"").cases","'=HYPERLINK(""x.test"",""y"").cases",)" + cells},
      {"a name that is a function", "@SUM(1+1).cases", careless, R"("'@SUM(1+1).cases","'@SUM(1+1).cases",)" + cells},
      {"a name after a plus", "+x.cases", careless, R"("'+x.cases","'+x.cases",)" + cells},
      {"a name after a minus", "-x.cases", careless, R"("'-x.cases","'-x.cases",)" + cells},
      {"a name after a tab, escaped", "\tx.cases", careless, "\\tx.cases,\\tx.cases," + cells},
      {"a name after a carriage return, escaped", "\rx.cases", careless, "\\rx.cases,\\rx.cases," + cells},
      {"an error whose file is a formula", "=bad.cases", "1 => top\n",
       R"("'=bad.cases","'=bad.cases",,,,,,,"'=bad.cases)" + notAWord + kNotScored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteFile(dir / c.file, c.text);
    const std::string command = R"(cd "$1" && exec "$2" --each --format csv -- "$3")";
    const Outcome outcome = RunProcess("/bin/sh", {"-c", command, "sh", dir.path, LOCATE_SCORE_PATH, c.file}, "", {});
    EXPECT_EQ(kCsvHeader + c.row + "\r\n", outcome.out);
  }
}

// The fields an autograder reads of results.json, of the types it takes.
void ExpectAutograderResults(const Json& results) {
  std::set<std::string> keys;
  for (const auto& [key, value] : results.items()) keys.insert(key);
  EXPECT_EQ((std::set<std::string>{"execution_time", "output", "tests"}), keys);
  EXPECT_TRUE(results["execution_time"].is_number());
  EXPECT_TRUE(results["output"].is_string());
  ASSERT_TRUE(results["tests"].is_array());
  for (const Json& test : results["tests"]) {
    SCOPED_TRACE(test.dump());
    EXPECT_EQ(6U, test.size());
    EXPECT_TRUE(test["name"].is_string());
    EXPECT_TRUE(test["score"].is_number());
    EXPECT_TRUE(test["max_score"].is_number());
    EXPECT_TRUE(test["output"].is_string());
    EXPECT_TRUE(test["status"] == "passed" || test["status"] == "failed");
    EXPECT_TRUE(test["visibility"] == "visible");
    if (test["max_score"] > 0) {
      EXPECT_EQ(test["status"] == "passed", test["score"] == test["max_score"]);
    }
  }
}

struct GradeCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int score;                // of 13
  std::string wrongOutput;  // the output of the test of wrong cases
};

TEST(LocateScoreGradescope, ResultsForTheAutograder) {
  const GradeCase cases[] = {
      {"careless scores 2", {kCareless}, "", 2, "no case is wrong"},
      {"all thirteen score 13", {kAllThirteen}, "", 13, "no case is wrong"},
      {"a wrong case fails the test of no points", {kCareless, "-"}, kWrongLine, 2,
       "1 case wrong (the reference does not give the expected answer):\n"
       "called-outside at <stdin>:1: input 0 0 10 5 3 2, expected OUTSIDE, the reference said INSIDE\n"},
  };
  for (const GradeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--format", "gradescope"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunScore(args, c.input);
    const Json results = Json::parse(outcome.out);
    ExpectAutograderResults(results);
    ASSERT_EQ(14U, results["tests"].size());
    int score = 0;
    int maxScore = 0;
    for (const Json& test : results["tests"]) {
      score += test["score"].get<int>();
      maxScore += test["max_score"].get<int>();
    }
    EXPECT_EQ(c.score, score);
    EXPECT_EQ(13, maxScore);
    EXPECT_EQ(std::string("implementation 10: inside"), results["tests"][9]["name"]);
    const Json& wrong = results["tests"][13];
    EXPECT_EQ("wrong cases", wrong["name"]);
    EXPECT_EQ(0, wrong["max_score"]);
    EXPECT_EQ(c.wrongOutput == "no case is wrong" ? "passed" : "failed", wrong["status"]);
    EXPECT_EQ(c.wrongOutput, wrong["output"]);
  }
}

}  // namespace

}  // namespace locate_score
