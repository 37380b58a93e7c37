// Case files scored one by one (--each): a result a file, and the exit
// status of them all.
#ifndef SCORE_SCORING_EACH_H
#define SCORE_SCORING_EACH_H

#include <span>
#include <string>
#include <vector>

#include "score/scoring/results.h"
#include "score/scoring/verdicts.h"

namespace locate_score {

// One case file scored on its own.
struct FileResults {
  std::string file;   // as given on the command line
  std::string error;  // the file's first error, as Describe words it; empty when it ran
  Results results;    // of its cases; empty when it has an error
  ExitStatus status = ExitStatus::Success;  // of the file alone
};

// The exit status of a run of several files: the worst file's, a file that
// did not run (Error) over an incomplete score over a wrong case over too few
// exposed.
[[nodiscard]] ExitStatus WorstStatus(std::span<const FileResults> files);

}  // namespace locate_score

#endif  // SCORE_SCORING_EACH_H
