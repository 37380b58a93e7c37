// A part read a chunk at a time, its lines cut at their line ends.
#include "score/parts/part_lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "score/parts/part_form.h"

namespace locate_score {

namespace {

// How much of a part is read at first.
constexpr std::size_t kReadChunk = std::size_t{1} << 16U;

}  // namespace

PartLines::PartLines(int fd, const std::string& shown) : fd_(fd), shown_(shown) { buffer_.resize(kReadChunk); }

PartLines::Got PartLines::Next(std::string_view& line) {
  for (;;) {
    const char* from = buffer_.data() + begin_;
    // Bytes searched in an earlier round are skipped, so a line that takes many reads is not
    // searched again from its start.
    if (const void* end = std::memchr(from + scanned_, '\n', end_ - begin_ - scanned_)) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - from);
      if (length > kMaxPartLine) return Got::TooLong;
      line = std::string_view(from, length);
      begin_ += length + 1;
      scanned_ = 0;
      ++number_;
      return Got::Line;
    }
    scanned_ = end_ - begin_;
    if (scanned_ > kMaxPartLine) return Got::TooLong;
    // Bytes left without a line end are a cut line: a file of "a\nb" gives "a", then CutShort.
    if (ended_) return begin_ == end_ ? Got::End : Got::CutShort;
    if (!Fill()) return Got::ReadError;
  }
}

std::string PartLines::Why(Got got) const {
  switch (got) {
    case Got::CutShort:
      return shown_ + " is cut short at byte " + std::to_string(read_);
    case Got::TooLong:
      // number_ counts only lines given, so the line that failed is the next one.
      return shown_ + ":" + std::to_string(number_ + 1) + ": the line is longer than " +
             std::to_string(kMaxPartLine >> 20U) + " MiB";
    case Got::ReadError:
      return "cannot read " + shown_ + ": " + std::strerror(errno_);
    case Got::Line:
    case Got::End:
      break;
  }
  // End gets these words because FirstLine asks for them when there is no header line;
  // ReadPartBody takes a later End as success.
  return shown_ + " is empty, not a part of a run: write parts with --shard K/N";
}

bool PartLines::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // The size doubles from 64 KiB to at most 16 MiB and 64 KiB. Next lets no more than 16 MiB stay
  // unfinished, so read always has room; asked for 0 bytes, it would return 0 and pass for the end
  // of the file.
  if (buffer_.size() - end_ < kReadChunk / 2) {
    buffer_.resize(std::min(buffer_.size() * 2, kMaxPartLine + kReadChunk));
  }
  ssize_t got = 0;
  do {
    got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // Kept at once, as later calls may change errno before Why uses it.
    errno_ = errno;
    return false;
  }
  if (got == 0) ended_ = true;
  end_ += static_cast<std::size_t>(got);
  read_ += static_cast<std::size_t>(got);
  return true;
}

}  // namespace locate_score
