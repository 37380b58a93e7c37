// What the tests of the built locate-score share: running it and reading the
// files it writes.
#ifndef SCORE_TESTS_SCORE_RUN_H
#define SCORE_TESTS_SCORE_RUN_H

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/run_process.h"

namespace locate_score {

// Whether the tests, and the programs they run, are built under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

inline const std::string kAllThirteen = std::string(EXAMPLES_DIR) + "/all-thirteen.cases";
inline const std::string kCareless = std::string(EXAMPLES_DIR) + "/careless.cases";

// A time limit for runs of the real locator that are not meant to time out,
// long enough for a busy machine under the sanitizers.
inline const std::string kPatientMs = "60000";

// Runs locate-score with `args`, `input` on standard input and nothing in its
// environment but `environment`; neither output stream is a terminal.
inline Outcome RunScore(const std::vector<std::string>& args, const std::string& input = "",
                        std::vector<std::string> environment = {}) {
  return RunProcess(LOCATE_SCORE_PATH, args, input, {.environment = std::move(environment)});
}

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace locate_score

#endif  // SCORE_TESTS_SCORE_RUN_H
