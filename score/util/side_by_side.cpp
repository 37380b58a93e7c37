#include "score/util/side_by_side.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace locate_score {

namespace {

// The pool SideBySideOn put in use, or none.
std::atomic<ThreadPool*> inUse{nullptr};

void WriteTexts(std::ostream& out, std::vector<std::string>& texts);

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

// Each round's blocks are made while those of the round before are written,
// the two rounds' in two sets of texts used in turn.
void WriteBlocksSideBySide(std::ostream& out, std::size_t count, std::size_t size, std::size_t most,
                           const std::function<void(std::string& text, std::size_t first, std::size_t last)>& block) {
  const std::size_t width = std::max<std::size_t>(1, std::min(SideBySideThreads(), most));
  std::array<std::vector<std::string>, 2> texts{std::vector<std::string>(width), std::vector<std::string>(width)};
  const std::size_t rounds = BlockCount(BlockCount(count, size), width);
  for (std::size_t round = 0; round <= rounds; ++round) {
    std::vector<std::string>& made = texts.at(round % 2);
    std::vector<std::string>& written = texts.at((round + 1) % 2);
    const std::size_t start = round * width * size;
    const std::size_t inRound = round < rounds ? std::min(width, BlockCount(count - start, size)) : 0;
    RunSideBySide(inRound + 1, inRound + 1, [&](std::size_t turn) {
      if (turn == 0) {
        WriteTexts(out, written);
        return;
      }
      const std::size_t first = start + (turn - 1) * size;
      block(made[turn - 1], first, std::min(count, first + size));
    });
  }
}

namespace {

// Writes each of `texts` to `out` in order and empties it, keeping its room.
void WriteTexts(std::ostream& out, std::vector<std::string>& texts) {
  for (std::string& text : texts) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }
}

}  // namespace

}  // namespace locate_score
