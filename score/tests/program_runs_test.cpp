// Tests of the runs of a --program: inputs told apart however their hashes
// meet, what the trial run leaves ended, SIGCHLD ignored by the caller, and
// the reports saying which runs were shared and when runs of one input
// disagree.
#include <gtest/gtest.h>

#include <csignal>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// SIGCHLD ignored by the caller is put back for the scorer, which waits for
// its runs, and for the runs, which the fake fails when they inherit it.
TEST(ProgramRuns, SigchldIgnoredOnEntry) {
  const Outcome outcome =
      RunProcess(LOCATE_SCORE_PATH, {"--program", FAKE_LOCATE_POINT_PATH, kAllThirteen}, "", {.ignored = {SIGCHLD}});
  EXPECT_EQ("exposed 13 of 13 faulty implementations · 15 cases, 0 wrong", FirstLine(outcome.out)) << outcome.err;
  EXPECT_EQ(0, outcome.status);
}

}  // namespace

}  // namespace locate_score
