// --watch: score, then score again whenever a case file is saved, on a
// terminal, until the user quits.
#ifndef SCORE_WORKFLOWS_WATCH_H
#define SCORE_WORKFLOWS_WATCH_H

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

#include "score/scoring/verdicts.h"
#include "score/util/expected.h"

namespace locate_score {

// How one round of scoring ended.
struct WatchRound {
  ExitStatus status = ExitStatus::Success;
  std::string summary;  // the summary line, repeated under the report
};

// Nothing when --watch can run here; else why not: standard input or output
// not a terminal, a CI job, a case file on standard input.
[[nodiscard]] Expected<void> CheckWatchable(std::span<const std::string> files);

// Clears the screen and plays `round` (which writes its report on `out`),
// then ends with its summary line and the time it took; again each time a
// file of `files` is saved (its folder watched, so that a save by rename
// counts; saves within 100 ms are one; a folder of `files` is watched whole,
// with the folders in it, a new one among them) or Enter is pressed, until
// q, Ctrl-C, Ctrl-D or the end of standard input. Returns the last round's status, or
// Error when the folders cannot be watched (said on `err`).
ExitStatus Watch(std::span<const std::string> files, std::ostream& out, std::ostream& err,
                 const std::function<WatchRound()>& round);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_WATCH_H
