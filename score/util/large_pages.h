// Asking the kernel to back long lists with large pages, which are otherwise
// made one page fault after another as the lists are written.
#ifndef SCORE_UTIL_LARGE_PAGES_H
#define SCORE_UTIL_LARGE_PAGES_H

#include <cstddef>
#include <span>
#include <vector>

namespace locate_score {

// The room `values` has made for its elements, used or not.
template <typename T>
[[nodiscard]] std::span<std::byte> RoomOf(std::vector<T>& values) {
  return {static_cast<std::byte*>(static_cast<void*>(values.data())), values.capacity() * sizeof(T)};
}

// Asks for the large pages that lie wholly within `room`, where the kernel
// has them; nothing for a room too small to hold one.
void AskForLargePages(std::span<std::byte> room);

// The same, and has them made now, on `threads` threads side by side, where
// the kernel can be asked to.
void MakeLargePagesSideBySide(std::span<std::byte> room, std::size_t threads);

// Makes `values` hold `count` values made anew, its pages made side by side
// first on `threads` threads rather than a fault at a time on this one.
template <typename T>
void ResizeOnLargePages(std::vector<T>& values, std::size_t count, std::size_t threads) {
  values.reserve(count);
  MakeLargePagesSideBySide(RoomOf(values), threads);
  values.resize(count);
}

}  // namespace locate_score

#endif  // SCORE_UTIL_LARGE_PAGES_H
