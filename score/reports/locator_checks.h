// What the mutation report knows of the locator: the check each faulty
// implementation switches off, and where that check stands in the source.
#ifndef SCORE_REPORTS_LOCATOR_CHECKS_H
#define SCORE_REPORTS_LOCATOR_CHECKS_H

#include <optional>
#include <string>
#include <string_view>

namespace locate_score {

// The check that faulty implementation `impl` (1 to 13) switches off, as
// "top-left corner"; empty for another number.
[[nodiscard]] std::string_view CheckName(int impl);

// "implementation 1", for people.
[[nodiscard]] std::string ImplementationWords(int impl);

// "implementation 1 (top-left corner)", for test names.
[[nodiscard]] std::string ImplementationName(int impl);

// The place of check `impl`'s test, `Makes(impl, N)`, in the locator's source:
// 1-based line and columns, `end` just past the closing parenthesis.
struct CheckPlace {
  int line = 0;
  int column = 0;
  int endColumn = 0;
};

// Where check `impl` stands in `source`, or nothing when it is not found.
[[nodiscard]] std::optional<CheckPlace> FindCheck(std::string_view source, int impl);

// The text of locator/locator.cpp as it was built into this program.
[[nodiscard]] std::string_view LocatorSource();

}  // namespace locate_score

#endif  // SCORE_REPORTS_LOCATOR_CHECKS_H
