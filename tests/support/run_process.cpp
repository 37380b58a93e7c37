// Files stand in for the pipes, so a large output never blocks the child.
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string TempPath();
std::string Slurp(const std::string& path);
std::vector<char*> Pointers(std::vector<std::string>& strings);

}  // namespace

Outcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input, const RunOptions& options) {
  const std::string inPath = TempPath();
  const std::string outPath = TempPath();
  const std::string errPath = TempPath();
  std::ofstream(inPath, std::ios::binary) << input;
  const int in = open(inPath.c_str(), O_RDONLY);

  std::vector<std::string> argvStrings;
  if (options.withName) argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<std::string> environment = options.environment;
  std::vector<char*> argv = Pointers(argvStrings);
  std::vector<char*> envp = Pointers(environment);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(open(errPath.c_str(), O_WRONLY | O_TRUNC), STDERR_FILENO);
    if (options.sink == Sink::Closed) {
      close(STDOUT_FILENO);
    } else {
      dup2(open(options.sink == Sink::DevFull ? "/dev/full" : outPath.c_str(),
                O_WRONLY | O_TRUNC),
           STDOUT_FILENO);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome outcome{Slurp(outPath), Slurp(errPath), WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
  if (options.inputFd != nullptr) {
    *options.inputFd = in;
  } else {
    close(in);
  }
  for (const std::string& path : {inPath, outPath, errPath}) unlink(path.c_str());
  return outcome;
}

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/run-process-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The null-terminated vector of pointers execve takes.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace
