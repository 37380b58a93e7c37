#include "score/util/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace locate_score {

namespace {

// The pool SideBySideOn put in use, or none.
std::atomic<ThreadPool*> inUse{nullptr};

// The blocks of WriteBlocksSideBySide between being made and being written:
// block k is made into slot k % slots, once block k - slots there is written.
class BlocksInOrder {
 public:
  BlocksInOrder(std::ostream& out, std::size_t slots) : out_(out), texts_(slots), made_(slots, false) {}

  // The slot to make block `k` in, once it is free; none once a block failed.
  std::string* SlotFor(std::size_t k);
  // Block `k` is made: written now, with the blocks made after it, when it is due.
  void Made(std::size_t k);
  // A block failed: the threads waiting for a slot stop.
  void Fail();

 private:
  std::ostream& out_;
  std::vector<std::string> texts_;
  std::vector<bool> made_;  // whether a slot holds its block, made and not yet written
  std::size_t next_ = 0;    // the block due to be written
  bool failed_ = false;
  std::mutex lock_;
  std::condition_variable written_;
};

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
  const std::size_t threads = SideBySideThreads();
  BlocksInOrder blocks(out, std::max<std::size_t>(1, std::min(most, 2 * threads)));
  RunSideBySide(BlockCount(count, size), threads, [&](std::size_t k) {
    try {
      std::string* text = blocks.SlotFor(k);
      if (text == nullptr) return;
      block(*text, k * size, std::min(count, (k + 1) * size));
      blocks.Made(k);
    } catch (...) {
      blocks.Fail();
      throw;
    }
  });
}

namespace {

std::string* BlocksInOrder::SlotFor(std::size_t k) {
  std::unique_lock held(lock_);
  written_.wait(held, [&] { return failed_ || k < next_ + texts_.size(); });
  return failed_ ? nullptr : &texts_[k % texts_.size()];
}

// Only the thread that made the block due writes, and the lock is let go
// while it does: the block due and its slot are then no other thread's.
void BlocksInOrder::Made(std::size_t k) {
  std::unique_lock held(lock_);
  made_[k % texts_.size()] = true;
  if (k != next_) return;
  while (made_[next_ % texts_.size()]) {
    std::string& text = texts_[next_ % texts_.size()];
    held.unlock();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    held.lock();
    made_[next_ % texts_.size()] = false;
    ++next_;
    written_.notify_all();
  }
}

void BlocksInOrder::Fail() {
  {
    const std::scoped_lock held(lock_);
    failed_ = true;
  }
  written_.notify_all();
}

}  // namespace

}  // namespace locate_score
