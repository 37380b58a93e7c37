// The lines of a part, handed out one at a time from a buffer of the longest
// line allowed at most, whatever the part's size.
#ifndef SCORE_PARTS_PART_LINES_H
#define SCORE_PARTS_PART_LINES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace locate_score {

class PartLines {
 public:
  enum class Got { Line, End, CutShort, TooLong, ReadError };

  // Reads the descriptor `fd`, which must outlive this; `shown` names the
  // part in messages.
  PartLines(int fd, const std::string& shown);

  // The next line without its line end, in `line` until the next call.
  Got Next(std::string_view& line);
  // Why Next gave `got` rather than a line: "PATH is cut short at byte 9".
  [[nodiscard]] std::string Why(Got got) const;
  // The number of the line Next gave last, counting from 1.
  [[nodiscard]] std::size_t Number() const { return number_; }

 private:
  bool Fill();

  int fd_;
  const std::string& shown_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // of the line not yet given
  std::size_t end_ = 0;      // of what was read
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line end
  std::size_t number_ = 0;
  std::size_t read_ = 0;
  bool ended_ = false;
  int errno_ = 0;
};

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_LINES_H
