// Where a run reads the case files named "-", writes its reports and its
// messages, and what those streams are connected to.
#ifndef SCORE_WORKFLOWS_CONSOLE_H
#define SCORE_WORKFLOWS_CONSOLE_H

#include <functional>
#include <iosfwd>

#include "score/run/run_result.h"
#include "score/scoring/program_runs.h"

namespace locate_score {

// What the streams are connected to, as main finds out.
struct Terminal {
  bool colour = false;    // standard output is a terminal, NO_COLOR is unset and TERM is not dumb
  bool progress = false;  // standard error is a terminal
};

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  Terminal terminal;
  // A new display of one scoring's progress on `err`; none where standard
  // error is no terminal.
  std::function<Progress()> progress;
  // The program's runs of the rounds before this one, kept by --watch; none
  // outside it.
  EarlierRuns* earlierRuns = nullptr;
};

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_CONSOLE_H
