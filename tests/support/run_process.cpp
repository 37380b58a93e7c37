// Files stand in for the pipes, so a large output never blocks the child.
#include "tests/support/run_process.h"

#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Starts a program in a child process and gathers what it wrote once it has ended. RunProcess
// makes its files and argument vectors before the fork; the child then only wires its streams,
// drops privileges if asked, and executes the program. The parent drains the terminal if there is
// one, waits, reads the files back and deletes them. A child that cannot become the user or
// execute the program ends with status 126 or 127, not with an exception.
std::string TempPath();
std::vector<char*> Pointers(std::vector<std::string>& strings);
std::string ReadTerminal(int terminal);
int OpenHungUpTerminal();
bool BecomeLimitedUser(uid_t user, rlim_t processLimit);

}  // namespace

Outcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input, const RunOptions& options) {
  const std::string inPath = TempPath();
  const std::string outPath = TempPath();
  const std::string errPath = TempPath();
  // The unnamed stream is destroyed at the end of this statement, which flushes the input before
  // the file is opened for reading.
  std::ofstream(inPath, std::ios::binary) << input;
  const int in = open(inPath.c_str(), O_RDONLY);

  std::vector<std::string> argvStrings;
  if (options.withName) argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<std::string> environment = options.environment;
  // The pointers borrow the strings' own buffers, so neither vector may change or go away before
  // execve.
  std::vector<char*> argv = Pointers(argvStrings);
  std::vector<char*> envp = Pointers(environment);

  int terminal = -1;
  const int hungUp = options.sink == Sink::HungUpTerminal ? OpenHungUpTerminal() : -1;
  // forkpty makes the new terminal all three standard streams of the child and gives the parent
  // its master side.
  const pid_t pid = options.sink == Sink::Terminal
                        ? forkpty(&terminal, nullptr, nullptr, nullptr)
                        : fork();
  if (pid == 0) {
    // Applies to a terminal run too: there only the two output streams stay on the terminal.
    dup2(in, STDIN_FILENO);
    if (options.sink != Sink::Terminal) {
      dup2(open(errPath.c_str(), O_WRONLY | O_TRUNC), STDERR_FILENO);
    }
    for (const int signal : options.ignored) std::signal(signal, SIG_IGN);
    if (options.sink == Sink::Closed) {
      close(STDOUT_FILENO);
    } else if (options.sink == Sink::HungUpTerminal) {
      dup2(hungUp, STDOUT_FILENO);
    } else if (options.sink != Sink::Terminal) {
      dup2(open(options.sink == Sink::DevFull ? "/dev/full" : outPath.c_str(),
                O_WRONLY | O_TRUNC),
           STDOUT_FILENO);
    }
    // Comes after the streams are opened, because mkstemp's files are open to their owner alone
    // and the new user could not open them.
    if (options.user && !BecomeLimitedUser(*options.user, options.processLimit)) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (hungUp >= 0) close(hungUp);
  // Must come before waitpid: a terminal buffers little, so a child with much to write would block
  // while the parent waited for it to end.
  const std::string onTerminal = terminal >= 0 ? ReadTerminal(terminal) : std::string();
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // For a sink that bypasses outPath, that file stays empty and so does the outcome's output.
  Outcome outcome{terminal >= 0 ? onTerminal : ReadFile(outPath), ReadFile(errPath),
                  WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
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
  std::string path = TempRoot() + "/run-process-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot make a file " + path + ": " + std::strerror(errno));
  // The file stays in place, which keeps its name taken and lets the child open it without
  // O_CREAT.
  close(fd);
  return path;
}

// All that is written to the terminal until the program has gone, when
// reading it fails rather than ends.
std::string ReadTerminal(int terminal) {
  std::string written;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  return written;
}

// A terminal whose master side is closed: it has hung up.
int OpenHungUpTerminal() {
  int master = -1;
  int terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("cannot open a terminal");
  close(master);
  return terminal;
}

// The process limit first: once this process is the user's, it may not raise it.
bool BecomeLimitedUser(uid_t user, rlim_t processLimit) {
  const rlimit limit{processLimit, processLimit};
  // Groups go before the user, since after setuid the process may no longer change them. The chain
  // stops at the first step that fails.
  return setrlimit(RLIMIT_NPROC, &limit) == 0 && setgroups(0, nullptr) == 0 &&
         setgid(static_cast<gid_t>(user)) == 0 && setuid(user) == 0;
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
