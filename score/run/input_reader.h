// Reading a case's input as locate-point reads its standard input, without a
// stream for the plain inputs that most case files hold.
#ifndef SCORE_RUN_INPUT_READER_H
#define SCORE_RUN_INPUT_READER_H

#include <istream>
#include <optional>
#include <streambuf>
#include <string_view>

#include "locator/locator.h"

namespace locate_score {

// Inputs read where they lie: six plainly written numbers (blanks, an
// optional sign and decimal digits, each within 32 bits) at once, any other
// input through one stream kept for all of them, made for the first that
// needs it, so that it reads exactly as locate-point does.
class InputReader : std::streambuf {
 public:
  [[nodiscard]] locate_point::LocateInput Read(std::string_view bytes);

 private:
  std::optional<std::istream> in_;
};

}  // namespace locate_score

#endif  // SCORE_RUN_INPUT_READER_H
