// The words of a score's outcome, decided once for every report: where each
// case and each faulty implementation stands, and the exit status of a run.
#ifndef SCORE_SCORING_VERDICTS_H
#define SCORE_SCORING_VERDICTS_H

#include <cstdint>
#include <iosfwd>

namespace locate_score {

// What the reference's run makes of a case.
enum class CaseVerdict : std::uint8_t {
  Valid,     // the reference gave the expected answer and exited with status 0
  Wrong,     // it did not: the case exposes nothing
  Unscored,  // its run was not made: the case is neither wrong nor exposes anything
};

// What the cases make of a faulty implementation.
enum class ImplVerdict {
  Exposed,    // by a valid case
  Undecided,  // by none, while runs it needed were not made
  Survives,   // by none, every run it needed made
  Tolerated,  // survives, but --min-exposed is met by valid cases, so the run still succeeds
};

// How a run of locate-score ends, as its exit status.
enum class ExitStatus {
  Success = 0,
  Error = 1,          // a usage or case-file error, or a program that cannot run: nothing scored;
                      // with --each, also a file or folder that cannot be read
  TooFewExposed = 2,  // fewer than --min-exposed implementations exposed, or no valid case
  WrongCase = 3,
  Incomplete = 4,  // runs the score needed were not made
  // With --each only: every row was read, but a file has a malformed line,
  // so its row is not scored (the others are).
  NotScored = 5,
};

// The number the process exits with.
constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

std::ostream& operator<<(std::ostream& out, CaseVerdict verdict);
std::ostream& operator<<(std::ostream& out, ImplVerdict verdict);
std::ostream& operator<<(std::ostream& out, ExitStatus status);

}  // namespace locate_score

#endif  // SCORE_SCORING_VERDICTS_H
