// Reaping a child, through the signals that interrupt the wait.
#include "score/util/wait.h"

#include <sys/wait.h>

#include <cerrno>

namespace locate_score {

Expected<int, int> WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error(errno);
  }
  return status;
}

}  // namespace locate_score
