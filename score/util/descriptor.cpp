// Owning descriptors and the non-blocking reads and writes of runs and workers.
#include "score/util/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace locate_score {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Descriptor::Close() { static_cast<void>(CloseChecked()); }

Expected<void, int> Descriptor::CloseChecked() {
  if (fd_ < 0) return {};
  // Linux frees the descriptor whatever close returns, so it is never retried.
  if (close(std::exchange(fd_, -1)) != 0) return Error(errno);
  return {};
}

Expected<Pipe, int> OpenPipe() {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) return Error(errno);
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

Expected<void, int> SetNonBlocking(const Descriptor& fd) {
  // F_SETFL changes only the status flags, of which a pipe's end has none
  // but this one, so they need not be read first.
  if (fcntl(fd.Get(), F_SETFL, O_NONBLOCK) < 0) return Error(errno);
  return {};
}

bool ReadAvailable(Descriptor& fd, std::string& into, std::size_t& dropped, std::size_t keep,
                   std::size_t cap) {
  // One pipe's worth at a time: a pipe holds 64 KiB unless it was resized, so
  // a short read has taken all there was.
  char buffer[1 << 16];
  while (fd.IsOpen()) {
    const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) {
      fd.Close();
      return true;
    }
    const auto count = static_cast<std::size_t>(n);
    const std::size_t room = cap - into.size() - dropped;
    const std::size_t taken = std::min(room, count);
    const std::size_t kept = std::min(taken, keep - std::min(keep, into.size()));
    into.append(buffer, kept);
    dropped += taken - kept;
    if (count > room) return false;
    if (count < sizeof buffer) return true;
  }
  return true;
}

void WriteAvailable(Descriptor& fd, std::string_view bytes, std::size_t& written) {
  while (fd.IsOpen() && written < bytes.size()) {
    const ssize_t n = write(fd.Get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n < 0) break;  // EPIPE: the reader will not take the rest
    written += static_cast<std::size_t>(n);
  }
  fd.Close();
}

bool WriteAll(const Descriptor& fd, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = write(fd.Get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace locate_score
