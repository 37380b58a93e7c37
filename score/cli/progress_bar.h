// The bar that shows a long scoring's runs on a terminal.
#ifndef SCORE_CLI_PROGRESS_BAR_H
#define SCORE_CLI_PROGRESS_BAR_H

#include <iosfwd>

#include "score/run/run_result.h"

namespace locate_score {

// A bar on `err` once a run has taken over a second, redrawn ten times a
// second at most, and wiped when the run ends.
[[nodiscard]] Progress ProgressBar(std::ostream& err);

}  // namespace locate_score

#endif  // SCORE_CLI_PROGRESS_BAR_H
