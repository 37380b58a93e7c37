// A run split into parts (--shard K/N): which items each part scores.
#ifndef SCORE_WORKFLOWS_SHARD_H
#define SCORE_WORKFLOWS_SHARD_H

#include <cstddef>

#include "score/workflows/plan.h"

namespace locate_score {

// Items [begin, end) of a run.
struct ItemRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The items of `shard` among `count`: N runs in order, of sizes that differ
// by one at most, the larger last; a part of nothing when N > count.
[[nodiscard]] ItemRange PartOf(std::size_t count, Shard shard);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_SHARD_H
