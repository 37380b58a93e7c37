// File descriptors owned by one object each, and the non-blocking reads and
// writes the runner makes on them.
#ifndef SCORE_UTIL_DESCRIPTOR_H
#define SCORE_UTIL_DESCRIPTOR_H

#include <cstddef>
#include <string>
#include <string_view>

#include "score/util/expected.h"

namespace locate_score {

// Owns one descriptor and closes it once: at Close or when it goes, whichever
// comes first. -1 is no descriptor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // For a descriptor with no write-back that could fail: a pipe, a file read.
  void Close();
  // Closes it now, with the errno of a written file's write-back that failed.
  [[nodiscard]] Expected<void, int> CloseChecked();

 private:
  int fd_ = -1;
};

// A pipe's two ends.
struct Pipe {
  Descriptor read;
  Descriptor write;
};

// A pipe whose ends close on exec, or the errno of the failed call.
[[nodiscard]] Expected<Pipe, int> OpenPipe();

// Makes reads and writes on `fd`, a fresh pipe's end, return at once; or the
// errno.
[[nodiscard]] Expected<void, int> SetNonBlocking(const Descriptor& fd);

// Appends what `fd` has to give now to `into`, up to `keep` bytes in all,
// counting the rest in `dropped`; closes `fd` at its end or on a read error.
// False, with `cap` bytes counted, once more than `cap` bytes in all have
// come. It reads until a read comes back short, not until the pipe is empty.
[[nodiscard]] bool ReadAvailable(Descriptor& fd, std::string& into, std::size_t& dropped,
                                 std::size_t keep, std::size_t cap);

// Writes what a non-blocking `fd` takes now of `bytes` from `written` on,
// advancing `written`; closes `fd` once all is written or the reader has gone.
void WriteAvailable(Descriptor& fd, std::string_view bytes, std::size_t& written);

// Writes all of `bytes` to a blocking `fd`; false when the reader has gone or
// the write failed.
[[nodiscard]] bool WriteAll(const Descriptor& fd, std::string_view bytes);

}  // namespace locate_score

#endif  // SCORE_UTIL_DESCRIPTOR_H
