// Tests of the map's probes run by a program: judged by the program's own
// reference run, left incomplete by runs not made, and carried by the parts
// of a study so that parts whose probes differ still merge.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// The fake removes itself on its first probe, so that no later run starts.
const std::vector<std::string> kVanishing = {"FAKE_LOCATE_POINT=vanish=1", "FAKE_LOCATE_POINT_ON=0 0 10 5 -1 -1"};
// The fake's reference says TOP at the top-left corner, and its others do not.
const std::vector<std::string> kTopAtTheCorner = {"FAKE_LOCATE_POINT=top=0", "FAKE_LOCATE_POINT_ON=0 0 10 5 0 0"};
const std::string kInside = "inside: 0 0 10 5 3 2 => INSIDE\n";
const std::string kIncomplete =
    "exposed 1 of 13 faulty implementations · 1 case, 0 wrong · incomplete: 285 probes with runs not made";

// A copy of the fake in `dir`, which a run may remove.
std::string CopyOfTheFake(const TempDir& dir) {
  std::string program = dir / "fake";
  std::filesystem::copy_file(FAKE_LOCATE_POINT_PATH, program, std::filesystem::copy_options::overwrite_existing);
  chmod(program.c_str(), 0755);
  return program;
}

// `args` with PROGRAM standing for `program`.
std::vector<std::string> WithProgram(std::vector<std::string> args, const std::string& program) {
  for (std::string& arg : args) {
    if (arg == "PROGRAM") arg = program;
  }
  return args;
}

struct ProbeRunCase {
  const char* name;
  std::vector<std::string> args;  // PROGRAM: a copy of the fake; the case kInside on standard input
  std::vector<std::string> environment;
  std::string firstLine;          // of standard output
  std::vector<std::string> said;  // each in standard output or error
  int status;
};

void PrintTo(const ProbeRunCase& c, std::ostream* os) { *os << c.name; }

class ProbeRuns : public testing::TestWithParam<ProbeRunCase> {};

// Every report that shows the map says when probe runs were not made, and
// the run exits with 4; suggest suggests nothing then. A probe is judged by
// the program's reference run, as a case is.
TEST_P(ProbeRuns, AreJudgedAsCasesAreAndTellWhatIsMissing) {
  const ProbeRunCase& c = GetParam();
  const TempDir dir;
  const Outcome outcome = RunScore(WithProgram(c.args, CopyOfTheFake(dir)), kInside, c.environment);
  EXPECT_EQ(c.firstLine, FirstLine(outcome.out)) << outcome.err;
  for (const std::string& words : c.said) {
    EXPECT_NE(std::string::npos, (outcome.out + outcome.err).find(words)) << words << "\n" << outcome.err;
  }
  EXPECT_EQ(c.status, outcome.status) << outcome.err;
}

const ProbeRunCase kProbeRunCases[] = {
    {"StartsFailingInTheText",
     {"-v", "-j", "1", "--program", "PROGRAM", "-"},
     kVanishing,
     kIncomplete,
     {"  1: the top-left corner check switched off, as if it had failed\n"
      "    not known: no probe exposes it, and the map is incomplete\n"},
     4},
    {"StartsFailingInMarkdown",
     {"--format", "markdown", "-j", "1", "--program", "PROGRAM", "-"},
     kVanishing,
     "### locate-score: " + kIncomplete,
     {"  - not known: no probe exposes it, and the map is incomplete\n"},
     4},
    {"StartsFailingInThePage",
     {"--format", "html", "-j", "1", "--program", "PROGRAM", "-"},
     kVanishing,
     "<!DOCTYPE html>",
     {"(incomplete: 285 probes with runs not made)</title>",
      "<b>Where to add cases:</b> not known: no probe of any region exposes a survivor, and the map is "
      "incomplete.</p>"},
     4},
    {"StartsFailingInJson",
     {"--format", "json", "-j", "1", "--program", "PROGRAM", "-"},
     kVanishing,
     "{",
     {R"("line": ")" + kIncomplete + "\"", R"("complete": false)"},
     4},
    {"StartsFailingInTheMap",
     {"--format", "map", "-j", "1", "--program", "PROGRAM", "-"},
     kVanishing,
     R"(<?xml version="1.0" encoding="UTF-8"?>)",
     {"<title id=\"locate-score-map-title\">" + kIncomplete + "</title>"},
     4},
    {"StartsFailingUnderSuggest",
     {"suggest", "-j", "1", "--program", "PROGRAM", "-"},
     kVanishing,
     "",
     {"locate-score: suggest: incomplete: 285 probes with runs not made: nothing suggested\n"},
     4},
    {"AReferenceOfItsOwnUnderSuggest",
     {"suggest", "--program", "PROGRAM", "-"},
     kTopAtTheCorner,
     "# top-left: exposes implementations 1 2 3 4 5 6 7 8 9 10 11 12 13",
     {"\nsuggested-1: 0 0 10 5 0 0 => TOP\n"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Runs, ProbeRuns, testing::ValuesIn(kProbeRunCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct ProbePartsCase {
  const char* name;
  std::vector<std::string> firstPart;  // the environment of part 1 of 2, whose runs are made one at a time
  std::vector<std::string> secondPart;
  std::string summary;            // the first line of merge's text report
  std::vector<std::string> said;  // each in it
  int status;
};

void PrintTo(const ProbePartsCase& c, std::ostream* os) { *os << c.name; }

class ProbesOfParts : public testing::TestWithParam<ProbePartsCase> {};

// Parts whose probes differ, or that could not run them, merge: a probe
// exposes what every part that made its runs found, and what a part could
// not run or the parts found otherwise leaves the map incomplete.
TEST_P(ProbesOfParts, MergeIntoAMapThatSaysWhatIsMissing) {
  const ProbePartsCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "two.cases";
  WriteFile(file, kInside + "also-inside: 0 0 10 5 4 2 => INSIDE\n");
  std::vector<std::string> parts;
  for (const unsigned part : {1U, 2U}) {
    parts.push_back(dir / ("part-" + std::to_string(part)));
    const std::string program = CopyOfTheFake(dir);
    const Outcome written =
        RunScore({"--shard", std::to_string(part) + "/2", "-j", part == 1 ? "1" : "4", "--program", program, "-o",
                  parts.back(), file},
                 "", part == 1 ? c.firstPart : c.secondPart);
    ASSERT_EQ(0, written.status) << written.err;
  }
  const Outcome merged = RunScore({"merge", "-v", parts[0], parts[1]});
  EXPECT_EQ(c.summary, FirstLine(merged.out)) << merged.err;
  for (const std::string& words : c.said) EXPECT_NE(std::string::npos, merged.out.find(words)) << words;
  EXPECT_EQ(c.status, merged.status) << merged.err;
}

const ProbePartsCase kProbePartsCases[] = {
    {"AlikeInBoth", {}, {}, "exposed 1 of 13 faulty implementations · 2 cases, 0 wrong",
     {"    expose-1-top-left: 0 0 10 5 0 0 => TOP-LEFT\n"}, 2},
    {"OneProbeDiffering",
     {"FAKE_LOCATE_POINT=crash=5", "FAKE_LOCATE_POINT_ON=0 0 10 5 5 2"},
     {},
     "exposed 1 of 13 faulty implementations · 2 cases, 0 wrong · incomplete: 1 probe differing between parts",
     {"    expose-1-top-left: 0 0 10 5 0 0 => TOP-LEFT\n"},
     4},
    {"NotRunInOne",
     kVanishing,
     {},
     "exposed 1 of 13 faulty implementations · 2 cases, 0 wrong · incomplete: 285 probes with runs not made",
     {"    expose-1-top-left: 0 0 10 5 0 0 => TOP-LEFT\n"},
     4},
};

INSTANTIATE_TEST_SUITE_P(Parts, ProbesOfParts, testing::ValuesIn(kProbePartsCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace locate_score
