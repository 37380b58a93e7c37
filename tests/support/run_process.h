// Runs a built program as the tests' user would: an argument vector and a
// standard input in, both output streams and the exit status out.
#ifndef TESTS_SUPPORT_RUN_PROCESS_H
#define TESTS_SUPPORT_RUN_PROCESS_H

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the process did not exit
};

// Where the program's standard output goes. On a terminal, standard error
// goes there too, and `Outcome::out` holds all the terminal was sent; a
// terminal hung up takes no write, and standard error is captured.
enum class Sink { Captured, DevFull, Closed, Terminal, HungUpTerminal };

struct RunOptions {
  Sink sink = Sink::Captured;
  bool withName = true;                  // false: no argument vector at all, not even the name
  std::vector<std::string> environment{};  // the whole environment of the run
  int* inputFd = nullptr;  // when set, receives standard input's descriptor, still open
  // When set, the run is made as this user and group, which may have at most
  // `processLimit` processes at a time (only root can do this; status 126
  // when it cannot be done).
  std::optional<uid_t> user{};
  rlim_t processLimit = RLIM_INFINITY;
  std::vector<int> ignored{};  // signals the program starts with ignored
};

// Runs `program` with `args` after its name and `input` as its standard input;
// throws std::runtime_error when the files standing in for its streams cannot
// be made under TempRoot().
Outcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input, const RunOptions& options = {});

#endif  // TESTS_SUPPORT_RUN_PROCESS_H
