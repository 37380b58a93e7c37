// Tests of scoring and of the text report, on hand-made runs with known kills.
#include "score/reports/report_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "score/reports/wording.h"
#include "score/scoring/results.h"
#include "score/scoring/scoring.h"
#include "score/scoring/verdicts.h"

namespace locate_score {

namespace {

// Every implementation answering `word` with exit status 0.
CaseRuns AllAnswer(const std::string& word) {
  // Index 0 is the reference and the faulty implementations follow from 1. Tests start from this
  // uniform answer and replace single runs with Set, so what a test sets by hand is what it is
  // about.
  CaseRuns runs;
  runs.Fill({word, RunEnd::Exited, 0});
  return runs;
}

// One run to be judged against `expected`. The test puts it first in implementation 7's place and
// then in the reference's, so a row states what holds for both roles.
struct ExposureRow {
  const char* name = "";
  const char* output = "";
  RunEnd end = RunEnd::Exited;
  int code = 0;
  const char* expected = "";
  bool exposes = false;
  // False for a run that never started. Such a run must not count as exposing, even when its empty
  // output differs from the expected word. It comes last with a default so that rows of made runs
  // can leave it out.
  bool made = true;
};

// An implementation is exposed unless its output equals the expected answer byte for byte and it
// exits by itself with status 0. So "TOP\n" for TOP exposes, and so does the right word followed
// by exit status 1, a time-out or the output cap.
TEST(ScoreRuns, WhatExposesAnImplementation) {
  const ExposureRow rows[] = {
      {"same word", "TOP", RunEnd::Exited, 0, "TOP", false},
      {"other word", "LEFT", RunEnd::Exited, 0, "TOP", true},
      {"word with a line end", "TOP\n", RunEnd::Exited, 0, "TOP", true},
      {"no word for a word", "", RunEnd::Exited, 0, "TOP", true},
      {"no word for no word", "", RunEnd::Exited, 0, "", false},
      {"word for no word", "TOP", RunEnd::Exited, 0, "", true},
      {"same word, exit status 1", "TOP", RunEnd::Exited, 1, "TOP", true},
      {"crash", "", RunEnd::Signalled, 11, "", true},
      {"time-out", "TOP", RunEnd::TimedOut, 0, "TOP", true},
      {"output cap", "TOP", RunEnd::OutputCapped, 0, "TOP", true},
      {"not started: no such program", "", RunEnd::NotStarted, ENOENT, "", false, false},
      {"not started for want of processes", "", RunEnd::NotStarted, EAGAIN, "TOP", false, false},
      {"lost with its worker", "", RunEnd::NotStarted, ECANCELED, "TOP", false, false},
  };
  for (const ExposureRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<TestCase> cases = {{"c", "f", 1, "", row.expected}};
    // Everyone else answers as expected, so whatever the score counts comes from the one run set
    // below.
    std::vector<CaseRuns> runs = {AllAnswer(row.expected)};
    const RunResult run{row.output, row.end, row.code};
    runs[0].Set(7, run);
    const Score asFaulty = ScoreRuns(cases, runs);
    EXPECT_EQ(row.exposes, asFaulty.cases[0].exposes[7]);
    EXPECT_EQ(row.exposes ? 1 : 0, asFaulty.exposedCount);
    EXPECT_EQ(row.made ? 0U : 1U, asFaulty.notMadeCount);

    // The same run from the reference makes the case wrong, exposing nothing;
    // not made, it leaves the case unscored, neither wrong nor exposing.
    runs[0].Set(0, run);
    const Score asReference = ScoreRuns(cases, runs);
    const CaseVerdict verdict = !row.made     ? CaseVerdict::Unscored
                                : row.exposes ? CaseVerdict::Wrong
                                              : CaseVerdict::Valid;
    EXPECT_EQ(verdict, asReference.cases[0].verdict);
    // Implementation 7 still holds the run set earlier. In a row that exposes, it answers wrongly
    // here too, yet the count stays 0 because a wrong or unscored case exposes nobody.
    EXPECT_EQ(0, asReference.exposedCount);
    // Two, not one: the run now stands at index 0 and still at index 7, and both count as not
    // made.
    EXPECT_EQ(row.made ? 0U : 2U, asReference.notMadeCount);
  }
}

// A wrong case needs no run but the reference's: its other runs not made
// leave the score complete.
TEST(ScoreRuns, RunsOfAWrongCaseNeedNotBeMade) {
  const std::vector<TestCase> cases = {{"c", "f", 1, "", "TOP"}};
  // The reference answers LEFT like the others while TOP is expected, which makes the case wrong
  // before implementation 3's missing run could matter.
  std::vector<CaseRuns> runs = {AllAnswer("LEFT")};
  runs[0].Set(3, {"", RunEnd::NotStarted, EAGAIN});
  const Score score = ScoreRuns(cases, runs);
  EXPECT_EQ(CaseVerdict::Wrong, score.cases[0].verdict);
  EXPECT_EQ(0U, score.notMadeCount);
}

// Cases scored together, hundreds of thousands of them, score as each does
// alone, and the counts are the sums of theirs.
TEST(ScoreRuns, ManyCasesScoreAsEachAlone) {
  // The kinds of run a draw can pick, by index: the right answer, which exposes nothing, a wrong
  // word, a wrong exit status, a crash and a run not made.
  const RunResult kinds[] = {
      {"TOP", RunEnd::Exited, 0},  {"LEFT", RunEnd::Exited, 0},   {"TOP", RunEnd::Exited, 1},
      {"", RunEnd::Signalled, 11}, {"", RunEnd::NotStarted, EAGAIN},
  };
  // The fixed seed, with a generator whose sequence the standard defines, gives the same cases on
  // each execution, so a failure can be repeated.
  std::mt19937 random(1612);
  constexpr std::size_t kCount = 300000;
  const std::vector<TestCase> cases(kCount, {"c", "f", 1, "", "TOP"});
  // A case's runs all answer TOP but one: most cases expose one
  // implementation, some are wrong or unscored, now and then a run of a
  // faulty one is not made.
  std::vector<std::pair<std::size_t, std::size_t>> drawn;  // the implementation, the kind of its run
  std::vector<CaseRuns> runs(kCount, AllAnswer("TOP"));
  for (std::size_t i = 0; i < kCount; ++i) {
    const auto draw = static_cast<unsigned>(random());
    // One draw in 64 or so goes to the reference, the rest to implementations 1 to 13. A draw of
    // 6465 leaves 1 modulo 64, so it is a faulty one: 6465 >> 6 is 101, 101 % 13 is 10, plus 1
    // gives implementation 11. Then 6465 >> 10 is 6, and 6 % 5 is 1, so it answers LEFT.
    drawn.emplace_back(draw % 64 == 0 ? 0 : 1 + (draw >> 6) % FaultyCount, (draw >> 10) % std::size(kinds));
    runs[i].Set(drawn[i].first, kinds[drawn[i].second]);
  }
  const Score score = ScoreRuns(cases, runs);
  // Fatal, because the loop below indexes score.cases up to kCount.
  ASSERT_EQ(kCount, score.cases.size());
  // Scores of a single case, kept by what was drawn for it. The cases are all alike, so two with
  // the same draw must score the same. With 14 implementations and 5 kinds at most 70 scores are
  // computed, instead of 300000.
  std::map<std::pair<std::size_t, std::size_t>, Score> alone;
  std::size_t wrong = 0;
  std::size_t notMade = 0;
  std::array<bool, ImplCount> exposed{};
  for (std::size_t i = 0; i < kCount; ++i) {
    auto [at, added] = alone.try_emplace(drawn[i]);
    // The scoring happens only when try_emplace has just put in an empty Score. The braces pass
    // one case and its runs, as a pointer and a length of 1.
    if (added) at->second = ScoreRuns({&cases[i], 1}, {&runs[i], 1});
    const Score& one = at->second;
    ASSERT_EQ(one.cases[0].verdict, score.cases[i].verdict) << "case " << i;
    ASSERT_EQ(one.cases[0].exposes, score.cases[i].exposes) << "case " << i;
    wrong += one.wrongCount;
    notMade += one.notMadeCount;
    // Combined with or, not added: an implementation exposed by thousands of cases counts once in
    // exposedCount.
    for (std::size_t impl = 0; impl < ImplCount; ++impl) exposed[impl] = exposed[impl] || one.exposed[impl];
  }
  EXPECT_EQ(wrong, score.wrongCount);
  EXPECT_EQ(notMade, score.notMadeCount);
  EXPECT_EQ(exposed, score.exposed);
  EXPECT_EQ(std::count(exposed.begin(), exposed.end(), true), score.exposedCount);
}

// The counts a score is given by hand and the exit status they must lead to. `notMade` stands last
// so that rows of complete scores can omit it.
struct StatusRow {
  const char* name = "";
  std::size_t cases = 0;
  std::size_t wrong = 0;
  int exposed = 0;
  int minExposed = 0;
  ExitStatus status = ExitStatus::Success;
  std::size_t notMade = 0;
};

// The rows pair conditions to pin which one wins: a run not made outranks a wrong case, which
// outranks too few exposed. With no case at all the bar of 0 is met by 0 exposed, and still the
// status is TooFewExposed rather than Success.
TEST(ExitStatus, IncompleteOverWrongOverTooFewOverSuccess) {
  const StatusRow rows[] = {
      {"all exposed", 20, 0, 13, 13, ExitStatus::Success},
      {"one short", 20, 0, 12, 13, ExitStatus::TooFewExposed},
      {"lowered bar", 20, 0, 12, 12, ExitStatus::Success},
      {"wrong case", 20, 1, 13, 13, ExitStatus::WrongCase},
      {"wrong and too few", 20, 1, 2, 13, ExitStatus::WrongCase},
      {"no case at all", 0, 0, 0, 0, ExitStatus::TooFewExposed},
      {"only wrong cases", 2, 2, 0, 0, ExitStatus::WrongCase},
      {"all exposed, a run not made", 20, 0, 13, 13, ExitStatus::Incomplete, 1},
      {"too few, runs not made", 20, 0, 2, 13, ExitStatus::Incomplete, 5},
      {"wrong case, a run not made", 20, 1, 13, 13, ExitStatus::Incomplete, 1},
  };
  for (const StatusRow& row : rows) {
    SCOPED_TRACE(row.name);
    Score score;
    // The number of cases matters apart from the counts, as the row with no case shows, so the
    // vector is given its size although its entries stay as default-made.
    score.cases.resize(row.cases);
    score.wrongCount = row.wrong;
    score.exposedCount = row.exposed;
    score.notMadeCount = row.notMade;
    EXPECT_EQ(row.status, StatusOf(score, row.minExposed));
  }
}

// How the reference's run or implementation 7's went in a case of the table
// below; every other run answers as expected.
enum class Went { Answered, Differed, NotMade };

// A small run described by how the reference and implementation 7 fared in each case, with what
// Collect must conclude about 7 and about the whole.
struct VerdictRow {
  const char* name = "";
  std::vector<std::pair<Went, Went>> cases;  // the reference's run, then implementation 7's
  int minExposed = 0;
  ImplVerdict verdict = ImplVerdict::Exposed;
  std::size_t notMade = 0;  // runs of 7 not made
  ExitStatus status = ExitStatus::Success;
};

// One exposing case settles the verdict, even if another of 7's runs is missing. Without one, a
// missing run that could have exposed it leaves it Undecided. A survivor becomes Tolerated when
// the bar is met and a valid case stands behind it. A bar of 13 cannot be met here, where at most
// implementation 7 is exposed.
TEST(Collect, VerdictOfAnImplementation) {
  using enum Went;
  const VerdictRow rows[] = {
      {"exposed", {{Answered, Differed}}, 13, ImplVerdict::Exposed, 0, ExitStatus::TooFewExposed},
      {"exposed, another of its runs not made", {{Answered, Differed}, {Answered, NotMade}}, 0,
       ImplVerdict::Exposed, 1, ExitStatus::Incomplete},
      {"survives", {{Answered, Answered}}, 13, ImplVerdict::Survives, 0, ExitStatus::TooFewExposed},
      {"tolerated once --min-exposed is met", {{Answered, Answered}}, 0, ImplVerdict::Tolerated, 0,
       ExitStatus::Success},
      {"exposed only by a wrong case, no valid case to tolerate it", {{Differed, Differed}}, 0,
       ImplVerdict::Survives, 0, ExitStatus::WrongCase},
      {"its run not made", {{Answered, NotMade}}, 0, ImplVerdict::Undecided, 1, ExitStatus::Incomplete},
      {"the reference's run not made", {{NotMade, Answered}, {Answered, Answered}}, 0, ImplVerdict::Undecided, 1,
       ExitStatus::Incomplete},
      {"its run not made in a wrong case", {{Differed, NotMade}}, 0, ImplVerdict::Survives, 0,
       ExitStatus::WrongCase},
  };
  const auto runOf = [](Went went) {
    return went == Answered   ? RunResult{"TOP", RunEnd::Exited, 0}
           : went == Differed ? RunResult{"LEFT", RunEnd::Exited, 0}
                              : RunResult{"", RunEnd::NotStarted, EAGAIN};
  };
  for (const VerdictRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<TestCase> cases;
    std::vector<CaseRuns> runs;
    for (const auto& [reference, seventh] : row.cases) {
      // The size is read before the case is added, so the line numbers run 1, 2 and so on.
      cases.emplace_back("c", "f", cases.size() + 1, "", "TOP");
      runs.push_back(AllAnswer("TOP"));
      runs.back().Set(0, runOf(reference));
      runs.back().Set(7, runOf(seventh));
    }
    const Results results = Collect(std::move(cases), std::move(runs), row.minExposed);
    EXPECT_EQ(row.verdict, results.verdicts[7]);
    // In the row where the reference's run is not made, the expected count for 7 is 1 although 7
    // itself answered: the unscored case tells nothing about 7. In a wrong case a missing run of 7
    // counts 0.
    EXPECT_EQ(row.notMade, results.runsNotMade[7]);
    EXPECT_EQ(row.status, results.status);
  }
}

// The places each file's list goes over, the files in order.
std::vector<std::vector<std::size_t>> PlacesOf(const std::vector<FileCases>& files) {
  std::vector<std::vector<std::size_t>> places;
  places.reserve(files.size());
  // Copying each list into a plain vector lets the tests compare it with ==, and the copies do not
  // depend on the Results the lists came from.
  for (const FileCases& file : files) places.emplace_back(file.begin(), file.end());
  return places;
}

// The cases of each file, the files in the order first met.
TEST(Collect, CasesByFile) {
  // The files of the cases in order, and the case indices expected for each file. For b, a, b, a
  // the lists are {0, 2} and {1, 3}: b comes first because it was met first, not by name.
  const struct {
    std::vector<std::string> files;
    std::vector<std::vector<std::size_t>> byFile;
  } rows[] = {
      {{}, {}},
      {{"a", "a", "b"}, {{0, 1}, {2}}},
      {{"b", "a", "b", "a"}, {{0, 2}, {1, 3}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.files));
    std::vector<TestCase> cases;
    // Name, line and answer are the same in every case, so the file alone can tell them apart.
    for (const std::string& file : row.files) cases.emplace_back("c", file, 1, "", "TOP");
    std::vector<CaseRuns> runs(cases.size(), AllAnswer("TOP"));
    EXPECT_EQ(row.byFile, PlacesOf(Collect(std::move(cases), std::move(runs)).caseFiles));
  }
}

// Long stretches of one file's cases, some of a file met again, give each
// file all its cases in order wherever the stretches begin and end.
TEST(Collect, CasesByFileInLongStretches) {
  // The stretch ends fall on either side of multiples of 65536. In the second row a ends at 65535,
  // b at 65537, a again at 131074, c at 131075 and b at 201075, so a file's list must be joined
  // from stretches far apart.
  const std::vector<std::pair<std::string, std::size_t>> rows[] = {
      {{"a", 200000}},
      {{"a", 65535}, {"b", 2}, {"a", 65537}, {"c", 1}, {"b", 70000}},
      {{"a", 1}, {"b", 131072}, {"a", 1}, {"b", 1}, {"c", 65536}, {"a", 3}},
  };
  for (const auto& row : rows) {
    std::vector<TestCase> cases;
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::size_t>> expected;
    for (const auto& [file, length] : row) {
      // This must be asked before the inner loop, where expected[file] creates the key. Otherwise
      // no file would look new and `order` would stay empty.
      if (!expected.contains(file)) order.push_back(file);
      for (std::size_t k = 0; k < length; ++k) {
        expected[file].push_back(cases.size());
        cases.emplace_back("c", file, 1, "", "TOP");
      }
    }
    SCOPED_TRACE(std::to_string(cases.size()) + " cases");
    // The sizes here and in the trace above are read while `cases` still holds its elements; the
    // next statement moves them away.
    std::vector<CaseRuns> runs(cases.size(), AllAnswer("TOP"));
    const Results results = Collect(std::move(cases), std::move(runs));
    const std::vector<std::vector<std::size_t>> places = PlacesOf(results.caseFiles);
    ASSERT_EQ(order.size(), places.size());
    // The map iterates by name, but the lists come in the order first met, so `order` leads the
    // comparison.
    for (std::size_t f = 0; f < order.size(); ++f) {
      EXPECT_EQ(expected[order[f]], places[f]) << order[f];
      EXPECT_EQ(expected[order[f]].size(), results.caseFiles[f].size()) << order[f];
    }
  }
}

// Four cases: one exposes 1 by its word and 13 by a time-out, one is wrong,
// one exposes 6 by a crash and 9 by an exit status, one is wrong by the
// reference's exit status.
struct Fixture {
  std::vector<TestCase> cases = {
      {"corner", "f", 1, "0 0 10 5 0 0", "TOP-LEFT"},
      {"line-2", "f", 2, "0 0 10 5 3 2", "OUTSIDE"},
      {"edge", "g", 10, "0 0 10 5 10 3", "RIGHT"},
      {"refused", "g", 11, "x\ty", ""},
  };
  // One entry for each case above, at the same index. The second answers INSIDE where OUTSIDE is
  // expected, so the reference is wrong there without any further change.
  std::vector<CaseRuns> runs = {AllAnswer("TOP-LEFT"), AllAnswer("INSIDE"), AllAnswer("RIGHT"),
                                AllAnswer("")};

  Fixture() {
    runs[0].Set(1, {"LEFT", RunEnd::Exited, 0});
    runs[0].Set(13, {"", RunEnd::TimedOut, 0});
    runs[2].Set(6, {"", RunEnd::Signalled, 11});
    runs[2].Set(9, {"RIGHT", RunEnd::Exited, 1});
    // The reference prints text and exits with 1 where an empty answer is expected. The report
    // must then show the quoted output and the exit status together.
    runs[3].Set(0, {"ERROR\n", RunEnd::Exited, 1});
  }
};

// The whole report, compared character by character. The four exposed are 1, 6, 9 and 13, which
// leaves nine in the line of those not exposed. The tab in the input of refused appears as \t, and
// the suggest line names f and g and appends to g.
const std::string kFixtureReport =
    "exposed 4 of 13 faulty implementations · 4 cases, 2 wrong\n"
    "\n"
    "wrong cases (the reference does not give the expected answer):\n"
    "  line-2 at f:2: input 0 0 10 5 3 2, expected OUTSIDE, the reference said INSIDE\n"
    "  refused at g:11: input x\\ty, expected nothing, the reference said \"ERROR\\n\", exit status 1\n"
    "\n"
    "not exposed by any case: 2 3 4 5 7 8 10 11 12\n"
    "\n"
    "x wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
    "  N not started  - wrong case\n"
    "\n"
    "case     place  1  2  3  4  5  6  7  8  9 10 11 12 13\n"
    "corner   f:1    x  .  .  .  .  .  .  .  .  .  .  .  T\n"
    "line-2   f:2    -  -  -  -  -  -  -  -  -  -  -  -  -\n"
    "edge     g:10   .  .  .  .  .  C  .  .  E  .  .  .  .\n"
    "refused  g:11   -  -  -  -  -  -  -  -  -  -  -  -  -\n"
    "\n"
    "next: -v shows what would expose the survivors; locate-score suggest f g >> g adds cases that do\n";

TEST(WriteTextReport, FixtureWithKnownKills) {
  const Fixture f;
  std::ostringstream out;
  WriteTextReport(out, Collect(f.cases, f.runs), {false});
  EXPECT_EQ(kFixtureReport, out.str());
}

TEST(WriteTextReport, ColourOnlyAddsEscapes) {
  const Fixture f;
  std::ostringstream out;
  WriteTextReport(out, Collect(f.cases, f.runs), {true});
  // Without this check the next one would also pass if no colour had been written at all.
  EXPECT_NE(std::string::npos, out.str().find("\033["));
  // Removes each escape sequence that ends in m. What is left must equal the plain report, so
  // colour may not change the padding or the words.
  EXPECT_EQ(kFixtureReport, std::regex_replace(out.str(), std::regex("\033\\[[0-9;]*m"), ""));
}

// corner's run of 5 was lost with its worker and the reference of edge could
// not be started; line-2 is wrong, so its runs not made count for nothing.
TEST(WriteTextReport, RunsNotMadeMakeTheScoreIncomplete) {
  Fixture f;
  f.runs[0].Set(5, {"", RunEnd::NotStarted, ECANCELED});
  f.runs[1].Set(2, {"", RunEnd::NotStarted, EAGAIN});
  // With no reference run the case is unscored, so its crash of 6 and exit status of 9 no longer
  // count. That takes the exposed from 4 to 2 and marks its whole row N.
  f.runs[2].Set(0, {"", RunEnd::NotStarted, EAGAIN});
  f.runs[2].Set(12, {"", RunEnd::NotStarted, EMFILE});
  std::ostringstream out;
  WriteTextReport(out, Collect(f.cases, f.runs), {false});
  // The three runs are corner's 5 and edge's 0 and 12. ECANCELED is worded as a lost worker, the
  // other codes by the system's error text.
  EXPECT_EQ(
      "exposed 2 of 13 faulty implementations · 4 cases, 2 wrong · incomplete: 3 runs not made\n"
      "\n"
      "runs not made (the score is incomplete: it counts only the runs that were made):\n"
      "  corner at f:1: implementation 5: not started: lost with its worker process\n"
      "  edge at g:10: implementation 0: not started: Resource temporarily unavailable; "
      "implementation 12: not started: Too many open files\n"
      "\n"
      "wrong cases (the reference does not give the expected answer):\n"
      "  line-2 at f:2: input 0 0 10 5 3 2, expected OUTSIDE, the reference said INSIDE\n"
      "  refused at g:11: input x\\ty, expected nothing, the reference said \"ERROR\\n\", exit status 1\n"
      "\n"
      "not exposed by any case: 2 3 4 5 6 7 8 9 10 11 12\n"
      "\n"
      "x wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
      "  N not started  - wrong case\n"
      "\n"
      "case     place  1  2  3  4  5  6  7  8  9 10 11 12 13\n"
      "corner   f:1    x  .  .  .  N  .  .  .  .  .  .  .  T\n"
      "line-2   f:2    -  -  -  -  -  -  -  -  -  -  -  -  -\n"
      "edge     g:10   N  N  N  N  N  N  N  N  N  N  N  N  N\n"
      "refused  g:11   -  -  -  -  -  -  -  -  -  -  -  -  -\n"
      "\n"
      "next: -v shows what would expose the survivors; locate-score suggest f g >> g adds cases that do\n",
      out.str());
}

// Past ten cases with runs not made, the rest are counted.
// A long matrix is made in blocks side by side: its rows come out in order,
// each with its own place and marks, across the blocks and a change of file.
TEST(WriteTextReport, LongMatrixKeepsEveryRowInOrder) {
  // 42 characters before the number is added, so with it the name is past the 40 columns a name
  // may take.
  const std::string longName = "a-name-of-forty-five-characters-to-be-cut-";
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  std::vector<std::string> rows;
  for (std::size_t i = 1; i <= 20000; ++i) {
    const bool second = i > 9000;
    const std::size_t line = second ? i - 9000 : i;
    std::string name = i % 997 == 0 ? longName : "n";
    name += std::to_string(i);
    cases.emplace_back(name, second ? "b\tc.cases" : "a.cases", line, "0 0 10 5 5 0", "TOP");
    // Goes round all 13 faulty implementations: case 12 exposes 13 and case 13 exposes 1. Since
    // each one is exposed by some case, the report has no closing "next:" line, and the matrix
    // runs to the end of the text.
    const std::size_t exposed = i % 13 + 1;
    const bool wrong = i % 1000 == 0;
    runs.push_back(AllAnswer(wrong ? "LEFT" : "TOP"));
    if (!wrong) runs.back().Set(exposed, {"LEFT", RunEnd::Exited, 0});

    std::string row = i % 997 == 0 ? longName.substr(0, 39) + "\u2026" : name;
    // Pads a short name to 40 columns: n5 gets 38 spaces. A cut name already fills them with 39
    // characters and the ellipsis. It gets no padding, as the ellipsis is one column but several
    // bytes and size() would mislead.
    row.append(name.size() < 40 && i % 997 != 0 ? 40 - name.size() : 0, ' ');
    const std::string place = (second ? R"(b\tc.cases:)" : "a.cases:") + std::to_string(line);
    // 16 is the widest place, b\tc.cases:11000 with the tab written as two characters, so the
    // subtraction cannot go below zero.
    row += "  " + place + std::string(16 - place.size(), ' ');
    for (std::size_t impl = 1; impl < ImplCount; ++impl) row += wrong ? "  -" : impl == exposed ? "  x" : "  .";
    rows.push_back(row);
  }
  std::ostringstream out;
  WriteTextReport(out, Collect(cases, runs), {false});
  const std::string text = out.str();
  const std::size_t head = text.find("\ncase ");
  ASSERT_NE(std::string::npos, head);
  // head is the line feed before the heading, so the search starts one past it to find the
  // heading's own end. The first row begins right after that.
  std::istringstream matrix(text.substr(text.find('\n', head + 1) + 1));
  std::vector<std::string> written;
  for (std::string row; std::getline(matrix, row);) written.push_back(row);
  ASSERT_EQ(rows.size(), written.size());
  // Fatal, so that one shifted row does not print thousands of failures.
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], written[i]) << "row " << i + 1;
}

// Twelve cases each miss one run: the tenth is still described in full, and the last two appear
// only as a number.
TEST(WriteTextReport, RunsNotMadeListedUpToTenCases) {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  for (int i = 1; i <= 12; ++i) {
    std::string name = "c";
    name += std::to_string(i);
    cases.emplace_back(name, "f", static_cast<std::size_t>(i), "", "TOP");
    runs.push_back(AllAnswer("TOP"));
    runs.back().Set(1, {"", RunEnd::NotStarted, EAGAIN});
  }
  std::ostringstream out;
  WriteTextReport(out, Collect(cases, runs), {false});
  const std::string text = out.str();
  EXPECT_NE(std::string::npos, text.find("\n  c10 at f:10: implementation 1: not started: "
                                         "Resource temporarily unavailable\n  and 2 cases more\n\n"));
  // The matrix does hold a row for c11, but without "at", so this text could come only from the
  // list of runs not made.
  EXPECT_EQ(std::string::npos, text.find("c11 at"));
}

TEST(WriteTextReport, EverythingExposedHasNoSurvivorLine) {
  std::vector<TestCase> cases = {{"all", "f", 1, "", "ERROR"}};
  std::vector<CaseRuns> runs = {AllAnswer("")};
  runs[0].Set(0, {"ERROR", RunEnd::Exited, 0});
  std::ostringstream out;
  WriteTextReport(out, Collect(cases, runs), {false});
  // A result of 0 means the report begins with this text. The legend follows straight after the
  // heading, which shows that neither a list of wrong cases nor a list of unexposed
  // implementations stands between them. A single case is worded "1 case".
  EXPECT_EQ(0U, out.str().find("exposed 13 of 13 faulty implementations · 1 case, 0 wrong\n\nx "));
}

// A plain word is given bare, while output with odd bytes is quoted and escaped. Long output is
// cut to its first 40 bytes with the full size added: 1 << 20 gives 1048576. How the run ended
// follows after a comma, unless it exited with 0.
TEST(DescribeAnswer, WordsNothingAndOddOutput) {
  const struct {
    std::string output;
    RunEnd end;
    int code;
    std::string text;
  } rows[] = {
      {"BOTTOM-LEFT", RunEnd::Exited, 0, "BOTTOM-LEFT"},
      {"", RunEnd::Exited, 0, "nothing"},
      {"", RunEnd::Signalled, 6, "nothing, killed by signal 6 (Aborted)"},
      {"TOP", RunEnd::TimedOut, 0, "TOP, timed out"},
      {"ERROR\n", RunEnd::Exited, 1, R"("ERROR\n", exit status 1)"},
      {std::string("a\"\\\x01\xff", 5), RunEnd::Exited, 0, R"("a\"\\\x01\xFF")"},
      {std::string(1 << 20, 'A'), RunEnd::OutputCapped, 0,
       "\"" + std::string(40, 'A') + "\"... (1048576 bytes), killed at the output cap"},
      {"", RunEnd::NotStarted, 2, "nothing, not started: No such file or directory"},
      {"", RunEnd::NotStarted, ECANCELED, "nothing, not started: lost with its worker process"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.text, DescribeAnswer({row.output, row.end, row.code}));
  }
}

// File names are escaped and names longer than 40 columns cut in the
// matrix, so that neither can move a terminal's cursor or widen the matrix.
TEST(WriteTextReport, NamesAndFilesAreSafeOnATerminal) {
  // 45 characters, of which the matrix keeps 39 and an ellipsis.
  const std::string longName = "a-name-of-forty-five-characters-to-be-cut-xyz";
  std::vector<TestCase> cases = {
      {"top", "f\x1b[31m.cases", 1, "0 0 10 5 5 0", "TOP"},
      {longName, "caf\xC3\xA9.cases", 2, "0 0 10 5 5 0", "TOP"},
      {"wrong", "tab\there\xFF", 3, " 0\x7f", "TOP"},
      {"na\xC3\xAFve\tname", "f", 4, "0 0 10 5 5 0", "TOP"},
  };
  std::vector<CaseRuns> runs = {AllAnswer("TOP"), AllAnswer("TOP"), AllAnswer("LEFT"), AllAnswer("TOP")};
  // Silence with exit status 0 where TOP is expected is a wrong answer, so 4 is the one
  // implementation exposed and gets an x.
  runs[0].Set(4, {"", RunEnd::Exited, 0});
  std::ostringstream out;
  WriteTextReport(out, Collect(cases, runs), {false});
  // Valid UTF-8 is printed as it is and takes one column for each letter here, while the escape
  // byte, the tab and the lone \xFF are written out as escapes. The place column is as wide as the
  // escaped f\x1B[31m.cases:1, which is 17 characters.
  EXPECT_EQ(
      "exposed 1 of 13 faulty implementations · 4 cases, 1 wrong\n"
      "\n"
      "wrong cases (the reference does not give the expected answer):\n"
      R"(  wrong at tab\there\xFF:3: input \s0\x7F, expected TOP, the reference said LEFT)" "\n"
      "\n"
      "not exposed by any case: 1 2 3 5 6 7 8 9 10 11 12 13\n"
      "\n"
      "x wrong answer  C crash  T time-out  E exit status not 0  O output over the cap"
      "  N not started  - wrong case\n"
      "\n"
      "case                                      place              1  2  3  4  5  6  7  8  9 10 11 12 13\n"
      R"(top                                       f\x1B[31m.cases:1  .  .  .  x  .  .  .  .  .  .  .  .  .)" "\n"
      "a-name-of-forty-five-characters-to-be-c\u2026  caf\u00E9.cases:2       .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      R"(wrong                                     tab\there\xFF:3    -  -  -  -  -  -  -  -  -  -  -  -  -)" "\n"
      "na\u00EFve\\tname                               f:4                .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "\n"
      "next: -v shows what would expose the survivors; locate-score suggest "
      R"('f\x1B[31m.cases' 'café.cases' 'tab\there\xFF' f >> f adds cases that do)" "\n",
      out.str());
}

// While an implementation survives, the report ends with -v and the command
// that adds cases which expose it, on the case files scored in the order
// first met, appended to the last, each name as a shell reads it back.
TEST(WriteTextReport, LastLineSaysHowToExposeTheSurvivors) {
  const std::string next = "next: -v shows what would expose the survivors; locate-score suggest ";
  // Standard input cannot be appended to, so it is left out of the command, and FILE stands in
  // when no other file is left. A file met twice is named once. In the row where nothing survives,
  // the last line is the matrix's own.
  const struct {
    const char* name;
    std::vector<std::string> files;  // of a case each, in order
    bool exposesAll;
    std::string last;  // the report's last line
  } rows[] = {
      {"one file", {"a.cases"}, false, next + "a.cases >> a.cases adds cases that do"},
      {"files in the order first met, appended to the last", {"a.cases", "sub/b.cases", "a.cases"}, false,
       next + "a.cases sub/b.cases >> sub/b.cases adds cases that do"},
      {"standard input alone", {"<stdin>"}, false, next + "FILE >> FILE adds cases that do"},
      {"standard input beside a file", {"<stdin>", "a.cases"}, false, next + "a.cases >> a.cases adds cases that do"},
      {"names a shell would misread, quoted", {"my cases", "it's", "$HOME"}, false,
       next + R"('my cases' 'it'\''s' '$HOME' >> '$HOME' adds cases that do)"},
      {"nothing survives", {"a.cases"}, true, "c0    a.cases:1  x  x  x  x  x  x  x  x  x  x  x  x  x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<TestCase> cases;
    std::vector<CaseRuns> runs;
    for (const std::string& file : row.files) {
      std::string name = "c";
      name += std::to_string(cases.size());
      cases.emplace_back(name, file, cases.size() + 1, "0 0 10 5 3 2", "INSIDE");
      runs.push_back(AllAnswer(row.exposesAll ? "LEFT" : "INSIDE"));
      // Restores the reference after AllAnswer gave it LEFT too. Without this the case would be
      // wrong and expose nobody, and the row where nothing survives would fail.
      runs.back().Set(0, {"INSIDE", RunEnd::Exited, 0});
    }
    std::ostringstream out;
    WriteTextReport(out, Collect(cases, runs), {false});
    const std::string text = out.str();
    // Searches back from before the final line feed, or that one would be found and the last line
    // would come out empty. For "a\nb\n" the search starts at 2, finds 1, and the line starts at
    // 2.
    const std::size_t start = text.rfind('\n', text.size() - 2) + 1;
    EXPECT_EQ(row.last + "\n", text.substr(start));
  }
}

}  // namespace

}  // namespace locate_score
