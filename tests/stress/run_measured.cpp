// run_measured REPORT PROGRAM [ARG...]: runs PROGRAM with the arguments and
// the standard streams it was given, then writes to the file REPORT one line
// "status=S peak_kib=K seconds=T" (S is "signal-N" when the child was killed).
// The report file is opened only after the child has ended, so that a closed
// standard stream of the child is not filled by it.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: run_measured REPORT PROGRAM [ARG...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("run_measured: fork");
    return 2;
  }
  if (child == 0) {
    execv(argv[2], argv + 2);
    std::perror("run_measured: exec");
    _exit(127);
  }
  int wstatus = 0;
  rusage usage{};
  if (wait4(child, &wstatus, 0, &usage) != child) {
    std::perror("run_measured: wait4");
    return 2;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::perror("run_measured: report");
    return 2;
  }
  if (WIFEXITED(wstatus)) {
    std::fprintf(report, "status=%d", WEXITSTATUS(wstatus));
  } else {
    std::fprintf(report, "status=signal-%d", WTERMSIG(wstatus));
  }
  // glibc declares ru_maxrss inside an anonymous union.
  const long peakKib = usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
  std::fprintf(report, " peak_kib=%ld seconds=%.3f\n", peakKib, elapsed.count());
  return std::fclose(report) == 0 ? 0 : 2;
}
