// Ending adopted orphans: waitid says whether any child is left, /proc says
// which, SIGKILL ends each with the process group it leads.
#include "score/run/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "score/util/descriptor.h"
#include "score/util/wait.h"

namespace locate_score {

namespace {

// Whether this process has a child that has not ended; those that have are
// reaped on the way.
bool LiveChildren() {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG) != 0) {
      if (errno == EINTR) continue;
      return false;  // ECHILD: no child at all
    }
    if (info.si_pid == 0) return true;
  }
}

// The parent named in /proc/PID/stat, or -1: the fourth field, after the
// name in parentheses, which may itself hold ") ".
pid_t ParentOf(const char* pid) {
  const std::string path = std::string("/proc/") + pid + "/stat";
  const Descriptor stat(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!stat.IsOpen()) return -1;
  std::array<char, 512> buffer{};
  const ssize_t got = read(stat.Get(), buffer.data(), buffer.size() - 1);
  if (got <= 0) return -1;
  const std::string_view text(buffer.data(), static_cast<std::size_t>(got));
  const std::size_t name = text.rfind(')');
  if (name == std::string_view::npos || name + 4 >= text.size()) return -1;
  // ") S PPID ..."
  return static_cast<pid_t>(std::strtol(text.data() + name + 4, nullptr, 10));
}

// The children of this process that /proc lists.
std::vector<pid_t> ChildrenInProc() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    if (ParentOf(entry->d_name) == self) children.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
  }
  closedir(proc);
  return children;
}

}  // namespace

Adopter::Adopter() {
  // Reading the setting into an int of this process cannot fail.
  static_cast<void>(prctl(PR_GET_CHILD_SUBREAPER, &wasSubreaper_));
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) ready_ = Error(errno);
}

Adopter::~Adopter() {
  if (!ready_) return;
  EndLeftovers();
  static_cast<void>(prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper_));
}

// Each round kills the children found, whose own children then come to this
// process, and reaps them; it ends once none is left or none can be found.
void EndLeftovers() {
  while (LiveChildren()) {
    const std::vector<pid_t> children = ChildrenInProc();
    if (children.empty()) return;
    for (const pid_t child : children) {
      // Unreaped, the child's number cannot be anyone else's, nor can a
      // group of that number; ESRCH, no such group, is all that can fail.
      static_cast<void>(kill(-child, SIGKILL));
      static_cast<void>(kill(child, SIGKILL));
    }
    for (const pid_t child : children) static_cast<void>(WaitForChild(child));
  }
}

}  // namespace locate_score
