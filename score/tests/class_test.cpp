// Tests of the class figures of --each: on random classes made from a fixed
// seed, every count against the rows it comes from, in JSON, in CSV and
// after a merge of parts; the class block of the text and Markdown rows; the
// class page's status and names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "score/reports/report_formats.h"
#include "score/reports/report_limits.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"
#include "score/tests/score_run.h"

namespace locate_score {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kImplementations = 13;

// The check each implementation switches off, by number.
constexpr std::array<const char*, kImplementations + 1> kChecks = {
    "",           "top-left corner",     "bottom-left corner", "left edge",  "top edge",
    "top-right corner", "right edge",    "bottom-right corner", "bottom edge", "outside",
    "inside",     "width <= 0",          "height <= 0",        "failed reading"};

// A random class in `dir`/class: loose files, student folders (some with a
// folder inside, which is not looked in), empty files and malformed ones,
// each kind at least once.
std::string WriteRandomClass(const TempDir& dir, unsigned seed);
// The folder `folder` holding `files`, by path: a path ending in '/' a
// folder, any other a file of that text.
void WriteClassFolder(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);
// What `class` should hold, counted from the rows and reports of the JSON.
Json ClassOfRows(const Json& report);
// The fields of each line of RFC 4180 text.
std::vector<std::vector<std::string>> CsvLines(const std::string& text);

struct Seeded {
  const char* name;
  unsigned seed;
};

void PrintTo(const Seeded& c, std::ostream* os) { *os << c.name; }

class ClassFigures : public testing::TestWithParam<Seeded> {};

// The class of a random class agrees with its rows in every count, the CSV's
// columns of implementations say what each row's report says, and the parts
// of the run merged give the same class.
TEST_P(ClassFigures, AddUpToTheRows) {
  const TempDir dir;
  const std::string folder = WriteRandomClass(dir, GetParam().seed);
  const Outcome whole = RunScore({"--each", "--format", "json", "-o", dir / "rows.json", "--format", "csv", "-o",
                                  dir / "rows.csv", folder});
  ASSERT_NE(-1, whole.status) << whole.err;
  const Json report = Json::parse(ReadFile(dir / "rows.json"));
  const Json& figures = report.at("class");
  EXPECT_EQ(ClassOfRows(report), figures);
  EXPECT_EQ(figures["files"], figures["scored"].get<int>() + figures["notScored"].get<int>());
  int byExposed = 0;
  for (const Json& count : figures["byExposed"]) byExposed += count.get<int>();
  EXPECT_EQ(figures["scored"], byExposed);

  const std::vector<std::vector<std::string>> csv = CsvLines(ReadFile(dir / "rows.csv"));
  ASSERT_EQ(report["files"].size() + 1, csv.size());
  for (std::size_t impl = 1; impl <= kImplementations; ++impl) {
    EXPECT_EQ("exposes_" + std::to_string(impl), csv[0][csv[0].size() - kImplementations - 1 + impl]);
  }
  for (std::size_t row = 0; row < report["files"].size(); ++row) {
    SCOPED_TRACE(report["files"][row]["file"].get<std::string>());
    const Json& own = report["reports"][row];
    const std::vector<std::string>& cells = csv[row + 1];
    ASSERT_EQ(csv[0].size(), cells.size());
    for (std::size_t impl = 1; impl <= kImplementations; ++impl) {
      const std::string expected = own.is_null()                                  ? ""
                                   : own["implementations"][impl - 1]["exposed"] ? "1"
                                                                                  : "0";
      EXPECT_EQ(expected, cells[cells.size() - kImplementations - 1 + impl]) << "implementation " << impl;
    }
  }

  for (const char* part : {"1/2", "2/2"}) {
    const Outcome made = RunScore({"--each", "--shard", part, "-o", dir / (part[0] + std::string(".part")), folder});
    ASSERT_EQ(0, made.status) << made.err;
  }
  const Outcome merged = RunScore({"merge", "--format", "json", dir / "1.part", dir / "2.part"});
  EXPECT_EQ(whole.status, merged.status) << merged.err;
  EXPECT_EQ(figures, Json::parse(merged.out).at("class")) << "the parts merged";
  if (!HasReportViewer()) return;  // which --format html needs even with --each
  const Outcome page = RunScore({"--each", "--format", "html", folder});
  const Outcome mergedPage = RunScore({"merge", "--format", "html", dir / "1.part", dir / "2.part"});
  EXPECT_EQ(whole.status, page.status) << page.err;
  EXPECT_EQ(whole.status, mergedPage.status) << mergedPage.err;
  EXPECT_EQ(page.out, mergedPage.out) << "the class page of the parts merged";
}

const Seeded kSeeds[] = {{"Seed1", 1}, {"Seed7", 7}, {"Seed42", 42}, {"Seed2027", 2027}, {"Seed65521", 65521}};
INSTANTIATE_TEST_SUITE_P(Each, ClassFigures, testing::ValuesIn(kSeeds),
                         [](const auto& row) { return std::string(row.param.name); });

// A class block as the text rows end: a file or folder of the class, and
// what follows the summary line.
struct BlockCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // in the class folder, by path
  std::string block;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class ClassBlock : public testing::TestWithParam<BlockCase> {};

// The text rows end with the class block, and the Markdown rows, which
// --each takes, carry the same lines: its title as a heading, and the
// implementations as a list.
TEST_P(ClassBlock, FollowsTheRows) {
  const BlockCase& c = GetParam();
  const TempDir dir;
  const std::string folder = dir / "class";
  ASSERT_NO_FATAL_FAILURE(WriteClassFolder(folder, c.files));
  const Outcome text = RunScore({"--each", folder});
  const std::string summaryEnd = " not scored for errors\n";
  const std::size_t after = text.out.find(summaryEnd);
  ASSERT_NE(std::string::npos, after) << text.out;
  EXPECT_EQ(c.block, text.out.substr(after + summaryEnd.size()));

  const Outcome markdown = RunScore({"--each", "--format", "markdown", folder});
  EXPECT_EQ(text.status, markdown.status) << markdown.err;
  EXPECT_TRUE(markdown.out.starts_with("### locate-score: ")) << markdown.out;
  EXPECT_NE(std::string::npos, markdown.out.find("\n| file | cases | valid | wrong | exposed |")) << markdown.out;
  std::istringstream lines(c.block);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string item = line.starts_with("The class") ? "#### " + line
                             : line.starts_with("  ")      ? "- " + line.substr(2)
                                                           : line;
    std::string escaped;
    for (const char ch : item) escaped += ch == '<' ? std::string("\\<") : std::string(1, ch);
    EXPECT_NE(std::string::npos, markdown.out.find(escaped + "\n")) << escaped;
  }
}

const std::string kWrongLine = "called-outside: 0 0 10 5 3 2 => OUTSIDE\n";
const std::string kAllRegions =
    "top-left, top, top-right, left, inside, right, bottom-left, bottom, bottom-right, outside-above-left, "
    "outside-above, outside-above-right, outside-left, outside-right, outside-below-left, outside-below, "
    "outside-below-right, read-failed, width-not-positive, height-not-positive";

// The implementations' lines, the least exposed first, ties in number order:
// `byCareless` for 9 and 10, which careless.cases exposes, `others` for the
// rest, a class exposing those no more than the rest.
std::string ImplementationLines(const std::string& others, const std::string& byCareless) {
  const std::vector<int> order = others == byCareless ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}
                                                      : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 9, 10};
  std::string lines;
  for (const int impl : order) {
    lines += "  implementation " + std::to_string(impl) + " (" + kChecks.at(static_cast<std::size_t>(impl)) +
             "): exposed by " + (impl == 9 || impl == 10 ? byCareless : others) + "\n";
  }
  return lines;
}

const BlockCase kBlocks[] = {
    {"NoRowScoredWritesNoBlock", {{"bad.cases", "0 0 10 5 5 0 TOP\n"}}, ""},
    {"AnEmptyFileIsScoredAndTestsNoRegion",
     {{"empty.cases", ""}},
     "\nThe class: 1 of 1 file scored, 0 with wrong cases\n" + ImplementationLines("0 of 1", "0 of 1") +
         "Regions no file tests: " + kAllRegions + "\nFiles by number exposed: 0: 1\n"},
    {"AStudentsFolderWithAWrongCaseBesideAMalformedFile",
     {{"alice/", ""},
      {"alice/cases.txt", ReadFile(kCareless) + kWrongLine},
      {"bob.cases", ReadFile(kCareless)},
      {"carol.cases", "0 0 10 5 5 0 TOP\n"}},
     "\nThe class: 2 of 3 files scored, 1 with wrong cases\n" + ImplementationLines("0 of 2", "2 of 2") +
         "Regions no file tests: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right, "
         "outside-above-right, outside-below-left, outside-below-right, read-failed, width-not-positive, "
         "height-not-positive\n"
         "Files by number exposed: 2: 2\n"},
};
INSTANTIATE_TEST_SUITE_P(Each, ClassBlock, testing::ValuesIn(kBlocks),
                         [](const auto& row) { return std::string(row.param.name); });

// A class page of --each: the files of a class folder, the run's status, and
// what the page must and must not hold.
struct PageCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // in the class folder, by path
  int status;
  std::vector<std::string> holds;
  std::vector<std::string> lacks;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class ClassPage : public testing::TestWithParam<PageCase> {};

// The class page exits with the status of the batch, as the text rows do,
// names each file escaped as the text rows do and then as HTML, and asks
// for nothing outside itself.
TEST_P(ClassPage, ExitsWithTheBatchAndEscapesNames) {
  if (!HasReportViewer()) GTEST_SKIP() << "built without the report viewer, which --format html needs";
  const PageCase& c = GetParam();
  const TempDir dir;
  const std::string folder = dir / "class";
  ASSERT_NO_FATAL_FAILURE(WriteClassFolder(folder, c.files));
  const Outcome text = RunScore({"--each", folder});
  const Outcome page = RunScore({"--each", "--format", "html", "-o", dir / "class.html", folder});
  EXPECT_EQ(c.status, text.status) << text.err;
  EXPECT_EQ(text.status, page.status) << page.err;
  const std::string html = ReadFile(dir / "class.html");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n")) << html.substr(0, 100);
  EXPECT_TRUE(html.ends_with("</html>\n"));
  for (const std::string& held : c.holds) EXPECT_NE(std::string::npos, html.find(held)) << held;
  for (const std::string& lacked : c.lacks) EXPECT_EQ(std::string::npos, html.find(lacked)) << lacked;
  for (const char* outside : {"src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(std::string::npos, html.find(outside)) << outside;
  }
}

const PageCase kPages[] = {
    {"EveryImplementationExposedIsStatusZero",
     {{"alice.cases", ReadFile(kAllThirteen)}},
     0,
     {"/class/alice.cases</th><td>13</td>", R"(data-class="scored">1<)"},
     {R"(data-verdict="survives")"}},
    {"AStudentsFolderNamedWithMarkupAndATerminalEscape",
     {{"<script>alert(1)\x1b[31m/", ""}, {"<script>alert(1)\x1b[31m/cases.txt", ReadFile(kCareless)}},
     2,
     {"/class/&lt;script&gt;alert(1)\\x1B[31m</th>"},
     {"<script>alert", "\x1b"}},
    {"AWrongCaseMarksItsRowAndIsStatusThree",
     {{"bob.cases", ReadFile(kAllThirteen) + kWrongLine}},
     3,
     {R"(<span class="wrong" data-wrong>1 wrong</span>)", R"(data-class="withWrongCases">1<)"},
     {}},
    {"AMalformedFileIsNotScoredAndIsStatusFive",
     {{"carol.cases", "0 0 10 5 5 0 TOP\n"}, {"dan.cases", ReadFile(kAllThirteen)}},
     5,
     {R"(data-score="-1"><th scope="row">)", "/carol.cases:1: no &apos;=&gt;&apos; between", R"(data-class="notScored">1<)"},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Each, ClassPage, testing::ValuesIn(kPages),
                         [](const auto& row) { return std::string(row.param.name); });

// Rows past the summary's size limit are left out of the Markdown table and
// counted, and the class block, of every row, still follows.
TEST(ClassMarkdown, KeepsWithinTheSummaryLimit) {
  std::vector<FileResults> files(40'000);
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].file = "submissions/student-" + std::to_string(i) + "/" + std::string(40, 'x') + ".cases";
    if (i % 2 == 1) files[i].error = files[i].file + ":1: no '=>' between the input and the expected answer";
    if (i % 2 == 0) files[i].results = Collect({}, {});
  }
  std::ostringstream out;
  FindFormat("markdown")->writeEach(out, files, {});
  const std::string text = out.str();
  EXPECT_LE(text.size(), kSummaryBudget);
  std::size_t rows = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) rows += line.starts_with("| submissions/") ? 1U : 0U;
  EXPECT_LT(0U, rows);
  std::string leftOut(1, '\n');
  leftOut += std::to_string(files.size() - rows);
  leftOut += " more rows left out to keep within the summary's size limit; the JSON report has every row.\n";
  EXPECT_NE(std::string::npos, text.find(leftOut));
  EXPECT_NE(std::string::npos, text.find("\n#### The class: 20000 of 40000 files scored, 0 with wrong cases\n"));
  EXPECT_TRUE(text.ends_with("\n\nFiles by number exposed: 0: 20000\n")) << text.substr(text.size() - 200);
}

// An implementation a row leaves undecided, its runs not made, has an empty
// cell in that row of the CSV, is counted apart in the class block and has a
// cell of its own shade in the class page.
TEST(ClassRows, UndecidedIsNeitherExposedNorNot) {
  std::vector<FileResults> files(2);
  for (FileResults& file : files) {
    file.file = "student.cases";
    file.results = Collect({}, {});
  }
  files[1].results.verdicts[5] = ImplVerdict::Undecided;
  std::ostringstream csv;
  FindFormat("csv")->writeEach(csv, files, {});
  const std::vector<std::string> undecided = CsvLines(csv.str()).at(2);
  EXPECT_EQ(std::vector<std::string>({"0", "0", "0", "0", "", "0", "0", "0", "0", "0", "0", "0", "0"}),
            std::vector<std::string>(undecided.end() - kImplementations, undecided.end()));
  std::ostringstream text;
  FindFormat("text")->writeEach(text, files, {});
  const std::string line = "\n  implementation 5 (top-right corner): exposed by 0 of 2, undecided in 1\n";
  EXPECT_NE(std::string::npos, text.str().find(line)) << text.str();
  std::ostringstream page;
  FindFormat("html")->writeEach(page, files, {});
  EXPECT_NE(std::string::npos, page.str().find(R"(<td class="undecided" data-impl="5" data-verdict="undecided">)"));
  EXPECT_NE(std::string::npos, page.str().find(R"(<td class="survives" data-impl="4" data-verdict="survives">)"));
}

// One random case line: a small rectangle, now and then of a size not
// positive, and a point near it, or an input that does not read; most
// expect the reference's answer, some another word.
std::string RandomCase(std::mt19937& random) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  static constexpr std::array<const char*, 11> kWords = {"OUTSIDE", "INSIDE", "TOP-LEFT", "TOP-RIGHT",
                                                         "BOTTOM-LEFT", "BOTTOM-RIGHT", "LEFT", "RIGHT",
                                                         "TOP", "BOTTOM", "ERROR"};
  std::string input = "1 2 x";
  if (pick(0, 14) != 0) {
    const int x = pick(-3, 3);
    const int y = pick(-3, 3);
    const int width = pick(-1, 6);
    const int height = pick(-1, 6);
    input = std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(width) + ' ' +
            std::to_string(height) + ' ' + std::to_string(pick(x - 2, x + width + 2)) + ' ' +
            std::to_string(pick(y - 2, y + height + 2));
  }
  const std::string expected = pick(0, 9) == 0 ? kWords.at(static_cast<std::size_t>(pick(0, 10)))
                                               : ReferenceAnswer(input);
  return input + " => " + expected + "\n";
}

std::string RandomCases(std::mt19937& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += RandomCase(random);
  return text;
}

void WriteClassFolder(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  for (const auto& [path, text] : files) {
    const std::string inFolder = std::string(folder).append("/").append(path);
    if (path.ends_with('/')) {
      ASSERT_EQ(0, mkdir(inFolder.c_str(), 0700));
    } else {
      WriteFile(inFolder, text);
    }
  }
}

std::string WriteRandomClass(const TempDir& dir, unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string folder = dir / "class";
  mkdir(folder.c_str(), 0700);
  const int entries = pick(8, 20);
  for (int i = 0; i < entries; ++i) {
    const std::string name = folder + "/" + (i < 10 ? "e0" : "e") + std::to_string(i);
    // The first four of each kind, an empty file, a malformed one and two
    // students, one with a folder inside; the others at random.
    switch (i < 4 ? i : pick(0, 9)) {
      case 0:
        WriteFile(name + ".cases", "");
        break;
      case 1:
        WriteFile(name + ".cases", RandomCases(random, pick(0, 3)) + "0 0 10 5 5 0 TOP\n");
        break;
      case 2:
      case 3: {
        mkdir(name.c_str(), 0700);
        for (int file = pick(1, 3); file > 0; --file) {
          WriteFile(name + "/f" + std::to_string(file) + ".cases", RandomCases(random, pick(0, 8)));
        }
        if (i == 2 || pick(0, 2) == 0) {
          mkdir((name + "/old").c_str(), 0700);
          WriteFile(name + "/old/bad.cases", "0 0 10 5 5 0 TOP\n");
        }
        if (pick(0, 5) == 0) WriteFile(name + "/bad.cases", "no answer here\n");
        break;
      }
      default:
        WriteFile(name + ".cases", RandomCases(random, pick(1, 12)));
    }
  }
  return folder;
}

Json ClassOfRows(const Json& report) {
  Json figures = {{"files", 0}, {"scored", 0}, {"notScored", 0}, {"withWrongCases", 0}};
  std::array<int, kImplementations + 1> exposing{};
  std::array<int, kImplementations + 1> undecided{};
  std::vector<std::array<int, 2>> regions(RegionCount);  // testing, exposing
  std::array<int, kImplementations + 1> byExposed{};
  for (std::size_t row = 0; row < report["files"].size(); ++row) {
    figures["files"] = figures["files"].get<int>() + 1;
    const Json& own = report["reports"][row];
    if (own.is_null()) {
      figures["notScored"] = figures["notScored"].get<int>() + 1;
      continue;
    }
    figures["scored"] = figures["scored"].get<int>() + 1;
    if (own["summary"]["wrong"].get<int>() > 0) figures["withWrongCases"] = figures["withWrongCases"].get<int>() + 1;
    ++byExposed.at(report["files"][row]["exposed"].get<std::size_t>());
    const Json& surviving = own["summary"]["survivingImplementations"];
    for (std::size_t impl = 1; impl <= kImplementations; ++impl) {
      const bool exposed = own["implementations"][impl - 1]["exposed"].get<bool>();
      exposing.at(impl) += exposed ? 1 : 0;
      const bool survives = std::find(surviving.begin(), surviving.end(), Json(impl)) != surviving.end();
      undecided.at(impl) += !exposed && !survives ? 1 : 0;
    }
    for (std::size_t region = 0; region < RegionCount; ++region) {
      const Json& map = own["regions"][region];
      const bool tested = map["cases"].get<int>() > 0;
      regions[region][0] += tested ? 1 : 0;
      regions[region][1] += tested && !map["exposes"].empty() ? 1 : 0;
    }
  }
  Json implementations = Json::array();
  for (std::size_t impl = 1; impl <= kImplementations; ++impl) {
    implementations.push_back({{"number", impl},
                               {"check", kChecks.at(impl)},
                               {"exposing", exposing.at(impl)},
                               {"undecided", undecided.at(impl)}});
  }
  Json regionRows = Json::array();
  for (std::size_t region = 0; region < RegionCount; ++region) {
    regionRows.push_back({{"name", std::string(RegionName(AllRegions()[region]))},
                          {"testing", regions[region][0]},
                          {"exposing", regions[region][1]}});
  }
  figures["implementations"] = implementations;
  figures["regions"] = regionRows;
  figures["byExposed"] = byExposed;
  return figures;
}

std::vector<std::vector<std::string>> CsvLines(const std::string& text) {
  std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        lines.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        lines.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      lines.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      if (i + 1 < text.size()) lines.emplace_back(1);
    } else {
      lines.back().back() += c;
    }
  }
  return lines;
}

}  // namespace

}  // namespace locate_score
