// Cases to add: the fewest probes that expose what the case files do not,
// written as a case file.
#ifndef SCORE_WORKFLOWS_SUGGEST_H
#define SCORE_WORKFLOWS_SUGGEST_H

#include <span>
#include <string>

#include "score/cases/case_file.h"
#include "score/scoring/suggest.h"
#include "score/scoring/verdicts.h"
#include "score/workflows/console.h"
#include "score/workflows/plan.h"

namespace locate_score {

// One chosen probe, with the reference's answer to it.
struct SuggestedCase {
  std::size_t probe = 0;  // into Probes()
  std::string word;       // a position word, or empty for no output
  ExposureMask exposes = 0;
};

// The case file of `cases`: each as "suggested-N: INPUT => WORD", N from 1
// skipping the names of `present` (the files' cases), so that the cases may
// be added to the files; each under a comment naming its region and what it
// exposes.
[[nodiscard]] std::string SuggestedCaseFile(std::span<const SuggestedCase> cases, std::span<const TestCase> present);

// Scores the files of `plan` (none: no case at all) as a run does, runs the
// probes, and writes on `console.out` the case file of the fewest probes that
// expose all the probes expose beyond the files; says on `console.err` what
// stays unexposed.
[[nodiscard]] ExitStatus Suggest(const Plan& plan, Console& console);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_SUGGEST_H
