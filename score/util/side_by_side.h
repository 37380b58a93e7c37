// Turns of work shared out to threads, what a turn throws carried back.
#ifndef SCORE_UTIL_SIDE_BY_SIDE_H
#define SCORE_UTIL_SIDE_BY_SIDE_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace locate_score {

// The cores this machine has, at least 1, asked of the system once: each ask
// reads a file of the kernel's, which a run of many small files would pay for
// again and again.
[[nodiscard]] std::size_t Cores();

// Calls `turn` for each of 0 to `turns` on up to `threads` threads, this one
// among them, each taking the next turn left. A thread the system will not
// start (under a process limit, say) leaves its turns to the others. What a
// turn throws is thrown here once every thread has ended, the turns not yet
// taken left undone.
void RunSideBySide(std::size_t turns, std::size_t threads, const std::function<void(std::size_t turn)>& turn);

// How many blocks of `size` items hold `count` items, the last maybe shorter.
constexpr std::size_t BlockCount(std::size_t count, std::size_t size) { return (count + size - 1) / size; }

// Calls `block(k, first, last)` for each block k of `size` items of [0,
// count), on a thread a core; one block runs on this thread alone.
void RunBlocksSideBySide(std::size_t count, std::size_t size,
                         const std::function<void(std::size_t k, std::size_t first, std::size_t last)>& block);

// Writes to `out`, in order, the text `block(text, first, last)` adds for each
// block of `size` items of [0, count). The blocks are made side by side, up to
// `most` at a time and no more than a core each, so that the text held at once
// stays within `most` blocks' whatever `count`.
void WriteBlocksSideBySide(std::ostream& out, std::size_t count, std::size_t size, std::size_t most,
                           const std::function<void(std::string& text, std::size_t first, std::size_t last)>& block);

}  // namespace locate_score

#endif  // SCORE_UTIL_SIDE_BY_SIDE_H
