// Tests of `locate-score suggest`: the choice of probes against a search of
// every smaller choice, and the built program's case files, errors and
// statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "locator/locator.h"
#include "score/cases/case_file.h"
#include "score/scoring/regions.h"
#include "score/scoring/suggest.h"
#include "score/tests/score_run.h"
#include "tests/support/run_process.h"

namespace locate_score {

namespace {

using Json = nlohmann::json;

// Calls `visit` with each choice of `size` of 0 to count - 1, ascending, in
// the order ascending lists compare, until it returns true; whether one did.
template <typename Visit>
bool EachChoice(std::size_t count, std::size_t size, Visit visit) {
  std::vector<std::size_t> choice(size);
  for (std::size_t i = 0; i < size; ++i) choice[i] = i;
  if (size > count) return false;
  for (;;) {
    if (visit(choice)) return true;
    std::size_t i = size;
    while (i > 0 && choice[i - 1] == count - size + i - 1) --i;
    if (i == 0) return false;
    ++choice[i - 1];
    for (std::size_t j = i; j < size; ++j) choice[j] = choice[j - 1] + 1;
  }
}

// Of the smallest choices of `masks` that expose all they expose beyond
// `exposed`, the first as ascending index lists compare, found by trying
// every choice of each size in turn.
std::vector<std::size_t> FirstSmallestByTrying(const std::vector<ExposureMask>& masks, ExposureMask exposed) {
  ExposureMask all = 0;
  for (const ExposureMask mask : masks) all |= mask;
  const auto needed = static_cast<ExposureMask>(all & kAllFaulty & ~exposed);
  // The first of equal sets stands for the others: a later one never comes
  // first.
  std::vector<std::size_t> firsts;
  std::vector<ExposureMask> seen;
  for (std::size_t i = 0; i < masks.size(); ++i) {
    const auto set = static_cast<ExposureMask>(masks[i] & needed);
    if (set == 0 || std::find(seen.begin(), seen.end(), set) != seen.end()) continue;
    seen.push_back(set);
    firsts.push_back(i);
  }
  std::vector<std::size_t> found;
  for (std::size_t size = 0; size <= firsts.size(); ++size) {
    const bool any = EachChoice(firsts.size(), size, [&](const std::vector<std::size_t>& choice) {
      ExposureMask covered = 0;
      for (const std::size_t k : choice) covered |= seen[k];
      if (covered != needed) return false;
      for (const std::size_t k : choice) found.push_back(firsts[k]);
      return true;
    });
    if (any) return found;
  }
  return found;
}

ExposureMask Bits(std::initializer_list<int> impls) {
  ExposureMask mask = 0;
  for (const int impl : impls) mask |= static_cast<ExposureMask>(1U << (impl - 1));
  return mask;
}

struct ChoiceCase {
  const char* name;
  std::vector<ExposureMask> probes;
  std::vector<std::size_t> chosen;
  ExposureMask exposed;  // by the files
  ExposureMask unexposed;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const ExposureMask kNone = 0;

const ChoiceCase kChoiceCases[] = {
    // Taking the largest set first would take three.
    {"FewerThanTheLargestFirst",
     {Bits({1, 2, 3, 4}), Bits({1, 2, 5}), Bits({3, 4, 6})}, {1, 2}, kNone,
     static_cast<ExposureMask>(kAllFaulty & ~Bits({1, 2, 3, 4, 5, 6}))},
    {"FirstOfEqualChoices", {Bits({1, 2}), Bits({3, 4}), Bits({1}), Bits({2, 3, 4})}, {0, 1}, kNone,
     static_cast<ExposureMask>(kAllFaulty & ~Bits({1, 2, 3, 4}))},
    {"FewestBeforeEarliest", {Bits({1}), Bits({2}), Bits({1, 2})}, {2}, kNone,
     static_cast<ExposureMask>(kAllFaulty & ~Bits({1, 2}))},
    {"FirstOfRepeatedSets", {Bits({7}), Bits({7}), Bits({8})}, {0, 2}, kNone,
     static_cast<ExposureMask>(kAllFaulty & ~Bits({7, 8}))},
    {"WhatTheFilesExposeIsLeftOut", {Bits({1, 2}), Bits({2})}, {0}, Bits({1}),
     static_cast<ExposureMask>(kAllFaulty & ~Bits({1, 2}))},
    {"NothingToAdd", {Bits({1, 2}), Bits({3})}, {}, kAllFaulty, kNone},
    {"NoProbes", {}, {}, Bits({13}), static_cast<ExposureMask>(kAllFaulty & ~Bits({13}))},
    {"EveryImplementationItsOwnProbe",
     {Bits({13}), Bits({12}), Bits({11}), Bits({10}), Bits({9}), Bits({8}), Bits({7}), Bits({6}), Bits({5}),
      Bits({4}), Bits({3}), Bits({2}), Bits({1})},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kNone, kNone},
    // Implementation 9 is exposed by the files, which no probe does.
    {"ExposedByTheFilesAlone", {Bits({1})}, {0}, Bits({9}),
     static_cast<ExposureMask>(kAllFaulty & ~Bits({1, 9}))},
};

class SuggestChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SuggestChoice, FewestProbesFirstInOrder) {
  const ChoiceCase& c = GetParam();
  const Suggestion suggestion = SuggestProbes(c.probes, c.exposed);
  EXPECT_EQ(c.chosen, suggestion.probes);
  EXPECT_EQ(c.unexposed, suggestion.unexposed);
  EXPECT_EQ(c.chosen, FirstSmallestByTrying(c.probes, c.exposed));
}

INSTANTIATE_TEST_SUITE_P(Masks, SuggestChoice, testing::ValuesIn(kChoiceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A mask with each implementation in it one time in `in`.
ExposureMask RandomMask(std::mt19937& random, unsigned in) {
  ExposureMask mask = 0;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (random() % in == 0) mask |= Bits({impl});
  }
  return mask;
}

// Random probe sets, most of them sparse, some with the same set twice.
TEST(SuggestChoice, AgreesWithTryingEveryChoiceOnRandomProbes) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; ++round) {
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 24)(random);
    std::vector<ExposureMask> probes;
    for (std::size_t i = 0; i < count; ++i) {
      ExposureMask mask = RandomMask(random, 6);
      if (!probes.empty() && random() % 5 == 0) mask = probes[random() % probes.size()];
      probes.push_back(mask);
    }
    const ExposureMask exposed = RandomMask(random, 4);
    const Suggestion suggestion = SuggestProbes(probes, exposed);
    ASSERT_EQ(FirstSmallestByTrying(probes, exposed), suggestion.probes) << "round " << round;
    ExposureMask all = 0;
    for (const ExposureMask mask : probes) all |= mask;
    EXPECT_EQ(static_cast<ExposureMask>(kAllFaulty & ~(all | exposed)), suggestion.unexposed);
  }
}

// What each probe exposes, as the locator itself answers it.
struct ProbeTable {
  std::vector<ExposureMask> masks;
  std::map<std::string, std::size_t> index;  // a probe's input to its place
};

std::optional<locate_point::Position> Answer(int impl, const std::string& input) {
  std::istringstream in(input);
  return locate_point::Locate(impl, locate_point::ReadLocateInput(in));
}

std::string ReferenceWord(const std::string& input) {
  const auto answer = Answer(0, input);
  return answer ? std::string(locate_point::PositionWord(*answer)) : "";
}

const ProbeTable& TheProbes() {
  static const ProbeTable table = [] {
    ProbeTable made;
    const std::vector<Probe>& probes = Probes();
    for (std::size_t i = 0; i < probes.size(); ++i) {
      ExposureMask mask = 0;
      for (int impl = 1; impl < ImplCount; ++impl) {
        if (Answer(impl, probes[i].input) != Answer(0, probes[i].input)) mask |= Bits({impl});
      }
      made.masks.push_back(mask);
      made.index.emplace(probes[i].input, i);
    }
    return made;
  }();
  return table;
}

ExposureMask ProbesExpose() {
  ExposureMask all = 0;
  for (const ExposureMask mask : TheProbes().masks) all |= mask;
  return all;
}

// What a case file exposes, by the JSON report of its score.
ExposureMask ExposedBy(const std::string& path) {
  const Outcome outcome = RunScore({"--format", "json", path});
  const Json report = Json::parse(outcome.out, nullptr, false);
  if (report.is_discarded()) {
    ADD_FAILURE() << "no JSON report of " << path << ": " << outcome.err;
    return 0;
  }
  ExposureMask mask = 0;
  for (const Json& impl : report["summary"]["exposedImplementations"]) mask |= Bits({impl.get<int>()});
  return mask;
}

// Checks that `suggested` reads back as cases named suggested-1 on, each
// under a comment naming its region and what it exposes, that each expects
// the reference's answer, and that they are the first smallest choice of
// probes beyond `exposed`; then that `file` with them appended exposes all
// the probes do. `file` empty: no file.
void ExpectCompletes(const std::string& file, ExposureMask exposed, const std::string& suggested) {
  const CaseFile read = ParseCases(suggested, "suggested");
  ASSERT_TRUE(read.errors.empty()) << Describe(read.errors.front()) << "\n" << suggested;
  std::vector<std::size_t> chosen;
  std::istringstream lines(suggested);
  std::string line;
  for (std::size_t i = 0; i < read.cases.size(); ++i) {
    const TestCase& c = read.cases[i];
    EXPECT_EQ("suggested-" + std::to_string(i + 1), c.Name());
    EXPECT_EQ(ReferenceWord(std::string(c.Input())), c.Expected()) << c.Input();
    const auto probe = TheProbes().index.find(std::string(c.Input()));
    ASSERT_NE(probe, TheProbes().index.end()) << c.Input() << " is no probe";
    chosen.push_back(probe->second);
    std::string comment = "# " + std::string(RegionName(RegionOfInput(c.Input()))) + ": exposes ";
    const std::vector<int> impls = ImplementationsOf(TheProbes().masks[probe->second]);
    comment.append(impls.size() == 1 ? "implementation" : "implementations");
    for (const int impl : impls) comment.append(" ").append(std::to_string(impl));
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(comment, line);
    ASSERT_TRUE(std::getline(lines, line));
  }
  EXPECT_FALSE(std::getline(lines, line)) << "a line after the cases: " << line;
  EXPECT_EQ(FirstSmallestByTrying(TheProbes().masks, exposed), chosen);

  const TempDir dir;
  const std::string appended = dir / "appended.cases";
  WriteFile(appended, (file.empty() ? "" : ReadFile(file)) + suggested);
  EXPECT_EQ(static_cast<ExposureMask>(ProbesExpose() | exposed), ExposedBy(appended));
}

// The probes expose every implementation, so a suite can expose all thirteen.
TEST(LocateScoreSuggest, ProbesExposeAllThirteen) { EXPECT_EQ(kAllFaulty, ProbesExpose()); }

struct CompletionCase {
  const char* name;
  std::vector<std::string> args;  // after "suggest"
  std::string file;               // the file the cases complete: given, or on standard input
  bool onStandardInput = false;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

const CompletionCase kCompletionCases[] = {
    {"Careless", {kCareless}, kCareless},
    {"CarelessOnStandardInput", {"-"}, kCareless, true},
    {"FromNothing", {}, ""},
    {"CarelessThroughTheProgram", {"--program", LOCATE_POINT_PATH, "-j", "4", "--timeout-ms", kPatientMs, kCareless}, kCareless},
    {"FromNothingThroughTheProgram", {"--program", LOCATE_POINT_PATH, "--timeout-ms", kPatientMs}, ""},
};

class LocateScoreSuggestCompletes : public testing::TestWithParam<CompletionCase> {};

TEST_P(LocateScoreSuggestCompletes, FewestCasesToExposeAllTheProbesDo) {
  const CompletionCase& c = GetParam();
  std::vector<std::string> args = {"suggest"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Outcome outcome = RunScore(args, c.onStandardInput ? ReadFile(c.file) : "");
  EXPECT_EQ(0, outcome.status) << outcome.err;
  EXPECT_EQ("", outcome.err);
  ExpectCompletes(c.file, c.file.empty() ? 0 : ExposedBy(c.file), outcome.out);
}

INSTANTIATE_TEST_SUITE_P(Files, LocateScoreSuggestCompletes, testing::ValuesIn(kCompletionCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The program gives the same cases as the locator in-process.
TEST(LocateScoreSuggest, ProgramGivesTheSameCases) {
  for (const std::vector<std::string>& files : {std::vector<std::string>{kCareless}, std::vector<std::string>{}}) {
    std::vector<std::string> inProcess = {"suggest"};
    inProcess.insert(inProcess.end(), files.begin(), files.end());
    std::vector<std::string> program = {"suggest", "--program", LOCATE_POINT_PATH, "--timeout-ms", kPatientMs};
    program.insert(program.end(), files.begin(), files.end());
    const Outcome expected = RunScore(inProcess);
    const Outcome outcome = RunScore(program);
    EXPECT_NE("", expected.out);
    EXPECT_EQ(expected.out, outcome.out);
    EXPECT_EQ(0, outcome.status) << outcome.err;
  }
}

struct OutcomeCase {
  const char* name;
  std::vector<std::string> args;  // after "suggest"; @DIR stands for a folder of the test's own
  std::string input;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

const std::string kTry = "Try 'locate-score --help' for more information.\n";
const std::string kTakes = "locate-score: suggest takes --program, -j, --timeout-ms and --no-share-runs, not ";

const OutcomeCase kOutcomeCases[] = {
    {"NothingToAdd", {kAllThirteen}, "", "", "", 0},
    {"NothingToAddOverWrongCases", {kAllThirteen, "-"}, "called-outside: 0 0 10 5 3 2 => OUTSIDE\n", "", "", 0},
    {"MalformedLine", {kCareless, "-"}, "0 0 10 5 5 0 TOP\n", "",
     "<stdin>:1: no '=>' between the input and the expected answer\n"
     "locate-score: nothing run: 1 error in the case files\n",
     1},
    {"UnreadableFile", {"@DIR/missing.cases"}, "", "",
     "@DIR/missing.cases: cannot read: No such file or directory\n"
     "locate-score: nothing run: 1 error in the case files\n",
     1},
    {"ReportFormat", {"--format", "json", kCareless}, "", "", kTakes + "--format; it writes cases, not a report\n" + kTry, 1},
    {"ReportFile", {"-o", "@DIR/report", kCareless}, "", "", kTakes + "-o; it writes cases, not a report\n" + kTry, 1},
    {"Verbose", {"-v"}, "", "", kTakes + "-v; it writes cases, not a report\n" + kTry, 1},
    {"Each", {"--each", kCareless}, "", "", kTakes + "--each; it writes cases, not a report\n" + kTry, 1},
    {"Shard", {"--shard", "1/2"}, "", "", kTakes + "--shard; it writes cases, not a report\n" + kTry, 1},
    {"Watch", {"--watch", kCareless}, "", "", kTakes + "--watch; it writes cases, not a report\n" + kTry, 1},
    {"UnknownOption", {"--sugest"}, "", "", "locate-score: unknown option '--sugest'\n" + kTry, 1},
    {"BadJobs", {"-j", "0"}, "", "", "locate-score: -j takes a number of jobs from 1 to 4096, not '0'\n" + kTry, 1},
    {"NoSuchProgram", {"--program", "@DIR/none", kCareless}, "", "",
     "locate-score: cannot run @DIR/none: No such file or directory\n", 1},
};

std::string InFolder(std::string text, const std::string& dir) {
  for (std::size_t at = 0; (at = text.find("@DIR", at)) != std::string::npos; at += dir.size()) {
    text.replace(at, 4, dir);
  }
  return text;
}

class LocateScoreSuggestOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(LocateScoreSuggestOutcome, OutputErrorsAndStatus) {
  const OutcomeCase& c = GetParam();
  const TempDir dir;
  std::vector<std::string> args = {"suggest"};
  for (const std::string& arg : c.args) args.push_back(InFolder(arg, dir.path));
  const Outcome outcome = RunScore(args, c.input);
  EXPECT_EQ(c.out, outcome.out);
  EXPECT_EQ(InFolder(c.err, dir.path), outcome.err);
  EXPECT_EQ(c.status, outcome.status);
  EXPECT_EQ(std::vector<std::string>{}, NamesIn(dir.path)) << "suggest wrote a file";
}

INSTANTIATE_TEST_SUITE_P(Runs, LocateScoreSuggestOutcome, testing::ValuesIn(kOutcomeCases),
                         [](const auto& row) { return std::string(row.param.name); });

// --help, after suggest too, gives its synopsis and what it takes.
TEST(LocateScoreSuggest, HelpListsIt) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"suggest", "--help"}}) {
    const Outcome help = RunScore(args);
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("\n  or:  locate-score suggest [OPTION]... [FILE]...\n"));
    EXPECT_NE(std::string::npos, help.out.find("it takes --program, -j, --timeout-ms and --no-share-runs"));
  }
}

// A program whose implementation 5 answers as the reference: no probe exposes
// it, which standard error says, and the cases expose all the others.
TEST(LocateScoreSuggest, SaysWhatNoProbeExposes) {
  const TempDir dir;
  const std::string program = dir / "five-is-right";
  WriteFile(program, "#!/bin/sh\n[ \"$1\" = 5 ] && set -- 0 \"$2\"\nexec '" + std::string(LOCATE_POINT_PATH) +
                         "' \"$@\"\n");
  chmod(program.c_str(), 0700);
  const Outcome outcome = RunScore({"suggest", "--program", program, kCareless});
  EXPECT_EQ("locate-score: suggest: neither the cases nor any probe exposes implementation 5\n", outcome.err);
  EXPECT_EQ(0, outcome.status);
  const CaseFile read = ParseCases(outcome.out, "suggested");
  ASSERT_TRUE(read.errors.empty());
  const std::string appended = dir / "appended.cases";
  WriteFile(appended, ReadFile(kCareless) + outcome.out);
  EXPECT_EQ(static_cast<ExposureMask>(kAllFaulty & ~Bits({5})), ExposedBy(appended));
}

// The file is read whole before its cases are written, so they may be
// appended to it by the shell that runs suggest; their names skip those the
// file has already.
TEST(LocateScoreSuggest, AppendsToTheFileItReads) {
  const TempDir dir;
  const std::string file = dir / "my.cases";
  const std::string own = ReadFile(kCareless) + "suggested-1: 0 0 10 5 3 3 => INSIDE\n"
                                                "suggested-3: 0 0 10 5 20 3 => OUTSIDE\n";
  WriteFile(file, own);
  const Outcome outcome = RunProcess(
      "/bin/sh", {"-c", R"(exec "$0" suggest "$1" >> "$1")", LOCATE_SCORE_PATH, file}, "");
  EXPECT_EQ(0, outcome.status) << outcome.err;
  EXPECT_EQ(kAllFaulty, ExposedBy(file));
  ASSERT_TRUE(ReadFile(file).starts_with(own));
  const CaseFile added = ParseCases(ReadFile(file).substr(own.size()), "suggested");
  ASSERT_LE(3U, added.cases.size());
  EXPECT_EQ("suggested-2", added.cases[0].Name());
  EXPECT_EQ("suggested-4", added.cases[1].Name());
  EXPECT_EQ("suggested-5", added.cases[2].Name());
}

// A program whose reference fails on empty input, where every other
// implementation's run then differs from it: no such probe is suggested, for
// no case can expect that answer, and the others still expose all thirteen.
TEST(LocateScoreSuggest, LeavesOutProbesTheReferenceFails) {
  const TempDir dir;
  const std::string program = dir / "fails-on-nothing";
  WriteFile(program, "#!/bin/sh\ninput=$(cat)\n[ \"$1\" = 0 ] && [ -z \"$input\" ] && exit 3\nprintf '%s' \"$input\" | "
                     "exec '" + std::string(LOCATE_POINT_PATH) + "' \"$@\"\n");
  chmod(program.c_str(), 0700);
  const Outcome outcome = RunScore({"suggest", "--program", program, kCareless});
  EXPECT_EQ(0, outcome.status) << outcome.err;
  EXPECT_EQ("", outcome.err);
  const CaseFile read = ParseCases(outcome.out, "suggested");
  ASSERT_TRUE(read.errors.empty());
  for (const TestCase& c : read.cases) EXPECT_NE("", c.Input()) << c.Name();
  const std::string appended = dir / "appended.cases";
  WriteFile(appended, ReadFile(kCareless) + outcome.out);
  const Outcome scored = RunScore({"--program", program, appended});
  EXPECT_EQ("exposed 13 of 13 faulty implementations · 19 cases, 0 wrong", FirstLine(scored.out)) << outcome.out;
}

TEST(LocateScoreSuggest, FullStandardOutputIsAnError) {
  const Outcome outcome = RunProcess(LOCATE_SCORE_PATH, {"suggest", kCareless}, "", {.sink = Sink::DevFull});
  EXPECT_EQ("locate-score: cannot write the report: No space left on device\n", outcome.err);
  EXPECT_EQ(1, outcome.status);
}

// A random case file: inputs near a few rectangles, refused ones among them,
// most expecting the reference's answer, a few another word.
std::string RandomCaseFile(std::mt19937& random) {
  static const std::vector<std::string> kWords = {"INSIDE", "OUTSIDE", "TOP-LEFT", "TOP", "LEFT",
                                                  "BOTTOM-RIGHT", "ERROR", ""};
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string text;
  const int count = pick(0, 12);
  for (int i = 0; i < count; ++i) {
    std::string input;
    const int kind = pick(0, 9);
    if (kind == 0) {
      input = "0 0 " + std::to_string(pick(-2, 3)) + " " + std::to_string(pick(-2, 3)) + " 1 1";
    } else if (kind == 1) {
      input = std::to_string(pick(0, 9)) + " x";
    } else {
      const int left = pick(-5, 5);
      const int top = pick(-5, 5);
      const int width = pick(1, 6);
      const int height = pick(1, 6);
      input = std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) + " " +
              std::to_string(height) + " " + std::to_string(left + pick(-1, width + 1)) + " " +
              std::to_string(top + pick(-1, height + 1));
    }
    const std::string word = pick(0, 14) == 0 ? kWords[static_cast<std::size_t>(pick(0, 7))] : ReferenceWord(input);
    text += "case-" + std::to_string(i) + ": " + input + " =>" + (word.empty() ? "" : " " + word) + "\n";
  }
  return text;
}

// Whatever a file holds, its suggested cases make it expose all the probes
// expose, and no smaller choice of probes would.
TEST(LocateScoreSuggest, CompletesRandomCaseFiles) {
  std::mt19937 random(19);
  for (int round = 0; round < 25; ++round) {
    const TempDir dir;
    const std::string file = dir / "random.cases";
    WriteFile(file, RandomCaseFile(random));
    const Outcome outcome = RunScore({"suggest", file});
    ASSERT_EQ(0, outcome.status) << outcome.err << ReadFile(file);
    SCOPED_TRACE("round " + std::to_string(round) + ":\n" + ReadFile(file));
    ExpectCompletes(file, ExposedBy(file), outcome.out);
  }
}

}  // namespace

}  // namespace locate_score
