// The command line of locate-score: options, case files, the run, the report
// and the exit status.
#ifndef SCORE_CLI_FRONT_END_H
#define SCORE_CLI_FRONT_END_H

#include <iosfwd>
#include <span>

#include "score/workflows/console.h"

namespace locate_score {

// Runs locate-score with `args` (the arguments after the program's name),
// case files named "-" read from `in`, the report on `out` and messages on
// `err`. Returns the exit status: 0 when no case is wrong and enough
// implementations are exposed, 2 when too few are or no case is valid, 3 when
// a case is wrong, 4 when a run could not be made (the score is incomplete;
// this wins over 2 and 3), 1 for a usage or case-file error or a program that
// cannot run at all (then no case is run). With --each, the worst row's, 5
// for a malformed file over 4, and 1 for a row not read over all.
int RunLocateScore(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err, Terminal terminal);

}  // namespace locate_score

#endif  // SCORE_CLI_FRONT_END_H
