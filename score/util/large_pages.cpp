// Large pages asked for with madvise.
#include "score/util/large_pages.h"

#include <sys/mman.h>

#include <bit>
#include <cstdint>

#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21U;

// The large pages that lie wholly within `room`, or nothing.
std::span<std::byte> WholeLargePages(std::span<std::byte> room) {
  const auto start = std::bit_cast<std::uintptr_t>(room.data());
  // Rounds the start up and the end down to 2 MiB: room from 1 to 7 MiB gives 2 to 6, two large
  // pages.
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (start + room.size()) & ~(kLargePage - 1);
  // Room within one large page can put last below first, and the unsigned difference would wrap.
  if (last <= first) return {};
  return room.subspan(first - start, last - first);
}

}  // namespace

void AskForLargePages(std::span<std::byte> room) {
  const std::span<std::byte> pages = WholeLargePages(room);
  if (!pages.empty()) madvise(pages.data(), pages.size(), MADV_HUGEPAGE);
}

void MakeLargePagesSideBySide(std::span<std::byte> room, std::size_t threads) {
  const std::span<std::byte> pages = WholeLargePages(room);
  if (pages.empty()) return;
  // Comes before the populating below, which could otherwise fill the room with ordinary pages.
  AskForLargePages(pages);
#ifdef MADV_POPULATE_WRITE
  const std::size_t count = pages.size() / kLargePage;
  RunSideBySide(threads, threads, [&](std::size_t turn) {
    // Shares meet without gap or overlap: 10 pages on 4 threads split at 2, 5 and 7.
    const std::size_t from = count * turn / threads;
    const std::size_t to = count * (turn + 1) / threads;
    if (to > from) madvise(pages.subspan(from * kLargePage).data(), (to - from) * kLargePage, MADV_POPULATE_WRITE);
  });
#endif
}

}  // namespace locate_score
