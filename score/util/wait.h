// Waiting for a child process to end.
#ifndef SCORE_UTIL_WAIT_H
#define SCORE_UTIL_WAIT_H

#include <sys/types.h>

#include "score/util/expected.h"

namespace locate_score {

// Waits for child process `pid` to end and reaps it, waiting again when a
// signal cuts the wait short; its wait status, or waitpid's errno.
[[nodiscard]] Expected<int, int> WaitForChild(pid_t pid);

}  // namespace locate_score

#endif  // SCORE_UTIL_WAIT_H
