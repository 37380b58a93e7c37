// The words every report shares, so that each says a thing the same way.
#ifndef SCORE_WORDING_H
#define SCORE_WORDING_H

#include <string>

#include "score/run_result.h"

// "exit status 1", "killed by signal 11 (SIGSEGV)", "timed out", ...; empty for
// exit status 0.
[[nodiscard]] std::string DescribeEnd(const RunResult& run);

#endif  // SCORE_WORDING_H
