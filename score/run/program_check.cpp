// Finding the program and making one run of it.
#include "score/run/program_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "score/cases/case_digest.h"
#include "score/cases/case_file.h"
#include "score/run/leftovers.h"
#include "score/run/retry.h"
#include "score/run/stop_signals.h"

namespace locate_score {

namespace {

// The search path a shell takes when PATH is not set.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

// The probe's time limit: a failed start shows at once, and a program that
// hangs is not waited out.
constexpr std::chrono::milliseconds kProbeTime{100};

// The bytes of a program hashed at a time.
constexpr std::size_t kDigestBlock = std::size_t{1} << 16U;

RunResult Probe(const ChildCommand& command, std::string_view input, int& stop);
std::string WhyNotStarted(const std::string& path, int error);

}  // namespace

Expected<std::string> FindProgram(const std::string& name, const char* searchPath) {
  if (name.find('/') != std::string::npos) return name;
  if (name.empty()) return Error(std::strerror(ENOENT));
  std::string_view folders = searchPath != nullptr ? searchPath : kDefaultSearchPath;
  std::string refused;
  for (;;) {
    const std::string_view folder = folders.substr(0, folders.find(':'));
    const std::string path = (folder.empty() ? "." : std::string(folder)) + "/" + name;
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      if (access(path.c_str(), X_OK) == 0) return path;
      if (refused.empty()) refused = EscapeInput(path) + ": " + std::strerror(EACCES);
    }
    if (folder.size() == folders.size()) break;
    folders.remove_prefix(folder.size() + 1);
  }
  if (!refused.empty()) return Error(refused);
  // A shell does not look in the working folder either, but the one there is
  // most likely the program meant.
  struct stat here {};
  if (stat(name.c_str(), &here) == 0 && S_ISREG(here.st_mode)) {
    const std::string shown = EscapeInput(name);
    return Error("not found in PATH (for the " + shown + " in this folder, write ./" + shown + ")");
  }
  return Error("not found in PATH");
}

Expected<void> CheckRunnable(const ChildCommand& command, std::string_view input) {
  struct stat status {};
  if (stat(command.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return Error(std::strerror(EISDIR));
  }
  int stop = 0;
  ChildCommand probeCommand = command;
  probeCommand.timeout = std::min(command.timeout, kProbeTime);
  const RunResult probe = Probe(probeCommand, input, stop);
  // The probe is over and the signals as they were: end as the signal says.
  if (stop != 0) static_cast<void>(raise(stop));
  // A want that passes is no fault of the program's: the runs try again.
  if (probe.end != RunEnd::NotStarted || WorthRetrying(probe)) return {};
  return Error(WhyNotStarted(command.path, probe.code));
}

std::string ProgramDigest(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "";
  Digest digest;
  std::string block(kDigestBlock, '\0');
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    digest.Add(HashOf({std::string_view(block.data(), static_cast<std::size_t>(file.gcount()))}));
  }
  return file.bad() ? "" : HexOf(digest);
}

namespace {

// One run of implementation 0, retried while worth it; `stop` receives a stop
// signal taken meanwhile, which kills the run. What it leaves outside its
// process group is ended with it.
RunResult Probe(const ChildCommand& command, std::string_view input, int& stop) {
  const Adopter adopter;
  const StopSignals signals;
  if (!signals.Ready()) return {{}, RunEnd::NotStarted, signals.Ready().error()};
  volatile std::sig_atomic_t stopping = 0;
  ChildCommand started = command;
  started.restored = signals.RestoredInPrograms();
  started.ignored = signals.IgnoredInPrograms();
  const Launcher launcher(std::move(started));
  return Retried(
      [&] {
        Child child(launcher, 0, input);
        while (!child.Done()) {
          if (stop == 0) stop = signals.Pending();
          stopping = stop != 0 ? 1 : 0;
          child.Step(stopping != 0);
        }
        return child.Finish();
      },
      stopping);
}

// The start's error in words; for a script, what of it is at fault.
std::string WhyNotStarted(const std::string& path, int error) {
  if (error == ENOEXEC) {
    return std::string(std::strerror(error)) + " (neither a program nor a script starting with #!)";
  }
  std::string firstLine;
  if (error == ENOENT) std::getline(std::ifstream(path, std::ios::binary), firstLine);
  if (firstLine.starts_with("#!")) {
    std::string interpreter = firstLine.substr(2);
    interpreter.erase(0, interpreter.find_first_not_of(" \t"));
    interpreter.erase(std::min(interpreter.size(), interpreter.find_first_of(" \t\r")));
    return "its interpreter " + EscapeInput(interpreter) + ": " + std::strerror(error);
  }
  return std::strerror(error);
}

}  // namespace

}  // namespace locate_score
