// Running test cases on all fourteen implementations: in-process through the
// locator library, or as processes of a locate-point program.
#ifndef SCORE_RUNNER_H
#define SCORE_RUNNER_H

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "locator/locator.h"
#include "score/case_file.h"

// How a run ended.
enum class RunEnd {
  Exited,        // `code` is the exit status
  Signalled,     // `code` is the signal that ended it: a crash
  TimedOut,      // killed at the time limit
  OutputCapped,  // killed once its output passed the cap
  NotStarted,    // the process could not be started; `code` is the errno
};

// One implementation's run of one case.
struct RunResult {
  std::string output;  // standard output, at most the cap
  RunEnd end = RunEnd::Exited;
  int code = 0;
};

// What implementations 0 to 13 did with one case, indexed by implementation.
using CaseRuns = std::array<RunResult, ImplCount>;

// Called as runs finish with the number done so far and the number in all.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

struct ProgramOptions {
  std::string path;  // started as `path N test-case`, the case's input on standard input
  unsigned jobs = 1;  // processes at a time, at least 1
  std::chrono::milliseconds timeout{2000};
  std::size_t outputCap = std::size_t{1} << 20;
};

// Runs every case on every implementation with LocatePoint, on `jobs` threads
// (0: one a core); progress is told once, at the end.
[[nodiscard]] std::vector<CaseRuns> RunInProcess(std::span<const TestCase> cases,
                                                 const Progress& progress = {}, unsigned jobs = 0);

// Runs every case on every implementation as a process of `options.path`;
// standard error of the runs is discarded. A run past the time limit or the
// output cap is killed with its whole process group.
[[nodiscard]] std::vector<CaseRuns> RunProgram(std::span<const TestCase> cases,
                                               const ProgramOptions& options,
                                               const Progress& progress = {});

// "exit status 1", "killed by signal 11 (SIGSEGV)", "timed out", ...; empty for
// exit status 0.
[[nodiscard]] std::string DescribeEnd(const RunResult& run);

#endif  // SCORE_RUNNER_H
