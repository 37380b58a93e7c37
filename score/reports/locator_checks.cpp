// The locator's checks by number, and their places in its source.
#include "score/reports/locator_checks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "score/run/run_result.h"

namespace locate_score {

namespace {

// Indexed by implementation; 0, the reference, switches nothing off.
constexpr std::array<std::string_view, ImplCount> kCheckNames = {
    "",           "top-left corner",  "bottom-left corner", "left edge",     "top edge",
    "top-right corner", "right edge", "bottom-right corner", "bottom edge", "outside",
    "inside",     "width <= 0",       "height <= 0",        "failed reading",
};

}  // namespace

std::string_view CheckName(int impl) {
  // Tested before the lookup, so 0, negative numbers and those from ImplCount up give an empty
  // view instead of an index outside the table.
  if (impl < 1 || impl >= ImplCount) return {};
  return kCheckNames[ImplIndex(impl)];
}

std::string ImplementationWords(int impl) { return "implementation " + std::to_string(impl); }

std::string ImplementationName(int impl) {
  // A number without a check leaves the parentheses empty: 0 gives "implementation 0 ()".
  return ImplementationWords(impl) + " (" + std::string(CheckName(impl)) + ")";
}

std::optional<CheckPlace> FindCheck(std::string_view source, int impl) {
  // The closing parenthesis is part of the search, so that 1 does not match at "Makes(impl, 12)".
  const std::string call = "Makes(impl, " + std::to_string(impl) + ")";
  const std::size_t at = source.find(call);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view before = source.substr(0, at);
  const std::size_t lineStart = before.rfind('\n') + 1;  // npos + 1 is 0: the first line
  CheckPlace place;
  place.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  place.column = 1 + static_cast<int>(at - lineStart);
  place.endColumn = place.column + static_cast<int>(call.size());
  return place;
}

}  // namespace locate_score
