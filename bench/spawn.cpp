// spawn: runs a program COUNT times one after another, standard input from
// INPUT and both outputs to /dev/null, and prints the wall time, the peak
// memory of the largest run and the CPU time of all.
//
// Usage: spawn COUNT INPUT PROGRAM [ARGUMENTS...]
// Prints: <nanoseconds in all> <peak resident KiB> <microseconds of CPU, user and system>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fputs("usage: spawn COUNT INPUT PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, argv[2], O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], &actions, nullptr, argv + 3, environ) != 0) {
      std::perror(argv[3]);
      return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) {
      std::fprintf(stderr, "spawn: %s did not exit normally\n", argv[3]);
      return 1;
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto micros = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
  std::printf("%lld %ld %lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()),
              usage.ru_maxrss, micros(usage.ru_utime) + micros(usage.ru_stime));
  return 0;
}
