// What the runs of a program came to beside the score: how many were made,
// how many cases took the runs of another, and whether runs of one input
// disagree.
#ifndef SCORE_SCORING_PROGRAM_RUNS_H
#define SCORE_SCORING_PROGRAM_RUNS_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "score/cases/case_file.h"
#include "score/run/run_result.h"

namespace locate_score {

// Two runs of one input by one implementation that showed different things.
struct Disagreement {
  std::size_t testCase = 0;  // a case of the input
  std::size_t impl = 0;
  RunResult earlier;
  RunResult later;
};

// How the runs of a program were made for the cases, and whether they agree.
struct RunsReview {
  std::size_t runsMade = 0;      // for the cases, the trial run aside
  std::size_t sharingCases = 0;  // cases that took the runs of an earlier case with the same input
  std::optional<Disagreement> disagreement;  // the first found: the program is not deterministic
};

// The runs a program made before, by input: those of the earlier rounds of
// --watch.
using EarlierRuns = std::unordered_map<std::string, CaseRuns>;

// What the program's `runs` of `cases` came to, `shared` when cases of one
// input took one input's runs. Runs of one input disagree when they ended
// differently, or exited or crashed differently, or answered differently; a
// run not made or timed out shows nothing of the program, and agrees with
// any.
[[nodiscard]] RunsReview ReviewProgramRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs,
                                            bool shared, const EarlierRuns& earlier);

// Adds to `earlier` the runs of each input of `cases` it does not hold yet.
void RememberRuns(EarlierRuns& earlier, std::span<const TestCase> cases, std::span<const CaseRuns> runs);

}  // namespace locate_score

#endif  // SCORE_SCORING_PROGRAM_RUNS_H
