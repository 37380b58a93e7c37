// Turns of work shared out to the run's threads, what a turn throws carried
// back.
#ifndef SCORE_UTIL_SIDE_BY_SIDE_H
#define SCORE_UTIL_SIDE_BY_SIDE_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "score/util/thread_pool.h"

namespace locate_score {

// Makes `pool` the one all work below is shared out to while this lives, so
// that a run starts its threads once and never more than its jobs. Made by
// the thread that runs the work, before any.
class SideBySideOn {
 public:
  explicit SideBySideOn(ThreadPool& pool);
  SideBySideOn(const SideBySideOn&) = delete;
  SideBySideOn& operator=(const SideBySideOn&) = delete;
  SideBySideOn(SideBySideOn&&) = delete;
  SideBySideOn& operator=(SideBySideOn&&) = delete;
  ~SideBySideOn();

 private:
  ThreadPool* before_;
};

// The threads work is shared out to: those of the pool in use, else the CPUs
// this process may run on.
[[nodiscard]] std::size_t SideBySideThreads();

// Calls `turn` for each of 0 to `turns` on up to `threads` threads, this one
// among them, each taking the next turn left: the pool's in use, else threads
// started for this call alone. A thread the system will not start (under a
// process limit, say) leaves its turns to the others. What a turn throws is
// thrown here once every thread has left the turns, those not yet taken left
// undone.
void RunSideBySide(std::size_t turns, std::size_t threads, const std::function<void(std::size_t turn)>& turn);

// How many blocks of `size` items hold `count` items, the last maybe shorter.
constexpr std::size_t BlockCount(std::size_t count, std::size_t size) { return (count + size - 1) / size; }

// Calls `block(k, first, last)` for each block k of `size` items of [0,
// count), side by side; one block runs on this thread alone.
void RunBlocksSideBySide(std::size_t count, std::size_t size,
                         const std::function<void(std::size_t k, std::size_t first, std::size_t last)>& block);

// Writes to `out`, in order, the text `block(text, first, last)` adds for each
// block of `size` items of [0, count). The blocks are made side by side, at
// most `most` held at once whatever `count`; the thread that finishes the block
// due next writes it and those after it already made, so one thread at a time
// writes and no thread waits for a round to end. What a block throws is thrown
// here, the blocks after it left unwritten.
void WriteBlocksSideBySide(std::ostream& out, std::size_t count, std::size_t size, std::size_t most,
                           const std::function<void(std::string& text, std::size_t first, std::size_t last)>& block);

}  // namespace locate_score

#endif  // SCORE_UTIL_SIDE_BY_SIDE_H
