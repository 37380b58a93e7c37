#include "score/util/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace locate_score {

std::size_t Cores() {
  static const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  return cores;
}

void RunSideBySide(std::size_t turns, std::size_t threads, const std::function<void(std::size_t turn)>& turn) {
  std::atomic<std::size_t> next{0};
  // What a thread threw (running out of memory, say), kept for this thread to
  // throw once all are joined; the others then take no more turns.
  std::mutex failedLock;
  std::exception_ptr failed;
  const auto work = [&] {
    try {
      for (std::size_t k = next.fetch_add(1); k < turns; k = next.fetch_add(1)) turn(k);
    } catch (...) {
      next.store(turns);
      const std::scoped_lock lock(failedLock);
      if (!failed) failed = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t wanted = std::min(threads, turns);
    if (wanted > 1) helpers.reserve(wanted - 1);
    for (std::size_t i = 1; i < wanted; ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
  }
  if (failed) std::rethrow_exception(failed);
}

void RunBlocksSideBySide(std::size_t count, std::size_t size,
                         const std::function<void(std::size_t k, std::size_t first, std::size_t last)>& block) {
  RunSideBySide(BlockCount(count, size), Cores(),
                [&](std::size_t k) { block(k, k * size, std::min(count, (k + 1) * size)); });
}

void WriteBlocksSideBySide(std::ostream& out, std::size_t count, std::size_t size, std::size_t most,
                           const std::function<void(std::string& text, std::size_t first, std::size_t last)>& block) {
  std::vector<std::string> texts(std::max<std::size_t>(1, std::min(Cores(), most)));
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
