// Scoring: which cases are wrong and which implementations each valid case
// exposes, as plain data for any report.
#ifndef SCORE_SCORING_H
#define SCORE_SCORING_H

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "locator/locator.h"
#include "score/case_file.h"
#include "score/run_result.h"

namespace locate_score {

// Faulty implementations are 1 to FaultyCount.
inline constexpr int FaultyCount = ImplCount - 1;

// One case's row of the matrix.
struct CaseScore {
  // Implementation 0 did not give the expected answer, or did not exit with
  // status 0; a wrong case exposes nothing.
  bool wrong = false;
  // exposes[N]: implementation N gave another answer than expected or did not
  // exit with status 0. exposes[0] is always false.
  std::array<bool, ImplCount> exposes{};
};

struct Score {
  std::vector<CaseScore> cases;            // in the order of the cases
  std::array<bool, ImplCount> exposed{};   // by at least one case; [0] always false
  int exposedCount = 0;                    // of 1 to FaultyCount
  std::size_t wrongCount = 0;
};

// Scores the runs of `cases` (runs[i] belongs to cases[i]).
[[nodiscard]] Score ScoreRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs);

// The implementations no case exposes, ascending.
[[nodiscard]] std::vector<int> Surviving(const Score& score);

// The exit status for a score: 3 when a case is wrong; else 2 when fewer than
// `minExposed` implementations are exposed or no case is valid; else 0.
[[nodiscard]] int ExitStatus(const Score& score, int minExposed);

}  // namespace locate_score

#endif  // SCORE_SCORING_H
