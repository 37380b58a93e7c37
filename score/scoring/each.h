// Case files scored one by one (--each): a result a file, and the exit
// status of them all.
#ifndef SCORE_SCORING_EACH_H
#define SCORE_SCORING_EACH_H

#include <span>
#include <string>
#include <vector>

#include "score/cases/case_file.h"
#include "score/scoring/results.h"
#include "score/scoring/verdicts.h"

namespace locate_score {

// One row of --each: a case file, or a student's folder of them, scored on
// its own.
struct FileResults {
  std::string file;   // as given on the command line or found in a folder given
  std::string error;  // the row's first error, as Describe words it; empty when it ran
  Results results;    // of its cases; empty when it has an error
  ExitStatus status = ExitStatus::Success;  // of the row alone
  std::vector<std::string> moreErrors{};    // the row's errors after the first, in order
  std::vector<std::string> passedOver{};    // the files found with it that are no case files
};

// The status of a row with `errors`, which is not scored: Error when one is
// a file or folder that cannot be read (at line 0), which is the batch's
// fault rather than the student's, else NotScored.
[[nodiscard]] ExitStatus NotScoredStatus(std::span<const CaseError> errors);

// The exit status of a run of several rows: the worst row's, Error (a row
// not read) over NotScored (a malformed file) over an incomplete score over a
// wrong case over too few exposed; TooFewExposed for no row at all, as for a
// run of no case.
[[nodiscard]] ExitStatus WorstStatus(std::span<const FileResults> files);

}  // namespace locate_score

#endif  // SCORE_SCORING_EACH_H
