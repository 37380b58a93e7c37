// Which items each part of a run scores.
#include "score/workflows/shard.h"

namespace locate_score {

ItemRange PartOf(std::size_t count, Shard shard) { return PartItems(count, shard.part, shard.count); }

}  // namespace locate_score
