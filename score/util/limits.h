// The bounds of what a command line may ask of locate-score, shared by the
// options that take them, the checks of parts and the messages that name
// them. They catch slips, not choices.
#ifndef SCORE_UTIL_LIMITS_H
#define SCORE_UTIL_LIMITS_H

#include <cstdint>

namespace locate_score {

// Runs at a time (-j): beyond any machine's cores.
inline constexpr unsigned kMaxJobs = 4096;

// The parts a run may be cut into (--shard K/N).
inline constexpr unsigned kMaxParts = 4096;

// The longest time limit of a run (--timeout-ms): a day.
inline constexpr std::int64_t kMaxTimeoutMs = 86'400'000;

}  // namespace locate_score

#endif  // SCORE_UTIL_LIMITS_H
