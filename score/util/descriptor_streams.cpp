// Reading and writing a file descriptor through a stream buffer.
#include "score/util/descriptor_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

namespace locate_score {

DescriptorInput::DescriptorInput(int fd) : fd_(fd) {}

// Called when the buffered bytes are used up. It refills the buffer from its start, so nothing
// read earlier can be put back. A read of 0 bytes is the end of the file.
DescriptorInput::int_type DescriptorInput::underflow() {
  ssize_t got = 0;
  do {
    got = read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  // to_int_type keeps a byte 0xFF apart from eof, which a plain conversion of a signed char would
  // not.
  return traits_type::to_int_type(buffer_[0]);
}

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() { Flush(); }

// Tells only of writes already tried: flush the stream before asking, or bytes still buffered are
// not accounted for.
Expected<void, int> DescriptorOutput::Written() const {
  if (error_ != 0) return Error(error_);
  return {};
}

// Empties the full buffer first, which makes room for c. With eof for c there is nothing to store,
// and not_eof reports success.
DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorOutput::sync() { return Flush() ? 0 : -1; }

bool DescriptorOutput::Flush() {
  const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied after a failure too: error_ stays set, so later bytes are dropped rather
  // than written after a gap.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

bool DescriptorOutput::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t put = write(fd_, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      error_ = errno;
      break;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return error_ == 0;
}

}  // namespace locate_score
