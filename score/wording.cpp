// The shared words of the reports.
#include "score/wording.h"

#include <cstring>
#include <string>

std::string DescribeEnd(const RunResult& run) {
  switch (run.end) {
    case RunEnd::Exited:
      return run.code == 0 ? "" : "exit status " + std::to_string(run.code);
    case RunEnd::Signalled:
      return "killed by signal " + std::to_string(run.code) + " (" + strsignal(run.code) + ")";
    case RunEnd::TimedOut: return "timed out";
    case RunEnd::OutputCapped: return "killed at the output cap";
    case RunEnd::NotStarted: return std::string("not started: ") + std::strerror(run.code);
  }
  return {};  // not reached: every end is named above
}
