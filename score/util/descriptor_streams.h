// Stream buffers over a file descriptor that keep the reason a read or a write
// failed, which the standard file streams do not tell.
#ifndef SCORE_UTIL_DESCRIPTOR_STREAMS_H
#define SCORE_UTIL_DESCRIPTOR_STREAMS_H

#include <array>
#include <cstddef>
#include <streambuf>

#include "score/util/expected.h"

namespace locate_score {

// Reads `fd`, which it does not own; a failed read throws std::system_error
// with the read's errno, so that a reader through istreambuf_iterator meets it
// rather than an early end of file.
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int fd);

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::array<char, 1 << 16> buffer_{};
};

// Writes to `fd`, which it does not own. After the first failed write the rest
// is dropped and the stream goes bad; `Written()` gives that write's errno.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  DescriptorOutput(DescriptorOutput&&) = delete;
  DescriptorOutput& operator=(DescriptorOutput&&) = delete;
  ~DescriptorOutput() override;  // writes what is buffered

  [[nodiscard]] Expected<void, int> Written() const;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Flush();  // writes what is buffered; false once a write has failed
  bool WriteAll(const char* data, std::size_t size);

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

}  // namespace locate_score

#endif  // SCORE_UTIL_DESCRIPTOR_STREAMS_H
