// Turns of work shared out to threads, what a turn throws carried back.
#ifndef SCORE_UTIL_SIDE_BY_SIDE_H
#define SCORE_UTIL_SIDE_BY_SIDE_H

#include <cstddef>
#include <functional>

namespace locate_score {

// Calls `turn` for each of 0 to `turns` on up to `threads` threads, this one
// among them, each taking the next turn left. A thread the system will not
// start (under a process limit, say) leaves its turns to the others. What a
// turn throws is thrown here once every thread has ended, the turns not yet
// taken left undone.
void RunSideBySide(std::size_t turns, std::size_t threads, const std::function<void(std::size_t turn)>& turn);

}  // namespace locate_score

#endif  // SCORE_UTIL_SIDE_BY_SIDE_H
