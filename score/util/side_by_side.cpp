#include "score/util/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace locate_score {

namespace {

// The pool SideBySideOn put in use, or none.
std::atomic<ThreadPool*> inUse{nullptr};

}  // namespace

SideBySideOn::SideBySideOn(ThreadPool& pool) : before_(inUse.exchange(&pool)) {}

SideBySideOn::~SideBySideOn() { inUse.store(before_); }

std::size_t SideBySideThreads() {
  const ThreadPool* pool = inUse.load();
  return pool != nullptr ? pool->Threads() : UsableCpus();
}

void RunSideBySide(std::size_t turns, std::size_t threads, const std::function<void(std::size_t turn)>& turn) {
  if (ThreadPool* pool = inUse.load()) {
    pool->ForEach(turns, threads, turn);
    return;
  }
  ThreadPool(std::min(threads, turns)).ForEach(turns, threads, turn);
}

void RunBlocksSideBySide(std::size_t count, std::size_t size,
                         const std::function<void(std::size_t k, std::size_t first, std::size_t last)>& block) {
  RunSideBySide(BlockCount(count, size), SideBySideThreads(),
                [&](std::size_t k) { block(k, k * size, std::min(count, (k + 1) * size)); });
}

void WriteBlocksSideBySide(std::ostream& out, std::size_t count, std::size_t size, std::size_t most,
                           const std::function<void(std::string& text, std::size_t first, std::size_t last)>& block) {
  std::vector<std::string> texts(std::max<std::size_t>(1, std::min(SideBySideThreads(), most)));
  for (std::size_t round = 0; round < count; round += texts.size() * size) {
    const std::size_t inRound = std::min(texts.size(), BlockCount(count - round, size));
    RunSideBySide(inRound, inRound, [&](std::size_t k) {
      const std::size_t first = round + k * size;
      block(texts[k], first, std::min(count, first + size));
    });
    for (std::string& text : texts) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
}

}  // namespace locate_score
