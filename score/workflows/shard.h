// A run split into parts (--shard K/N): which items each part scores.
#ifndef SCORE_WORKFLOWS_SHARD_H
#define SCORE_WORKFLOWS_SHARD_H

#include <cstddef>

#include "score/reports/part_checks.h"
#include "score/workflows/plan.h"

namespace locate_score {

// The items of `shard` among `count`: N runs in order, of sizes that differ
// by one at most, the larger last; a part of nothing when N > count. Merge
// holds each part to the same sizes.
[[nodiscard]] ItemRange PartOf(std::size_t count, Shard shard);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_SHARD_H
