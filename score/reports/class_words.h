// The words of the class block that the text and Markdown rows of --each
// share, so that both say the class the same way.
#ifndef SCORE_REPORTS_CLASS_WORDS_H
#define SCORE_REPORTS_CLASS_WORDS_H

#include <string>
#include <vector>

#include "score/scoring/class_figures.h"

namespace locate_score {

// The class block, a line a piece; written only when some row is scored.
struct ClassWords {
  // "The class: 28 of 30 files scored, 3 with wrong cases"
  std::string title;
  // "implementation 11 (width <= 0): exposed by 3 of 28", the least exposed
  // first, with ", undecided in 2" where runs not made leave some rows
  // undecided.
  std::vector<std::string> implementations;
  // "Regions no file tests: outside-above-left, read-failed", or "none".
  std::string untested;
  // "Files by number exposed: 2: 5, 4: 3, 13: 20", the numbers no file
  // exposes left out.
  std::string spread;
};

[[nodiscard]] ClassWords ClassWordsOf(const ClassFigures& figures);

}  // namespace locate_score

#endif  // SCORE_REPORTS_CLASS_WORDS_H
