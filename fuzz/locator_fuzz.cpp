// Fuzz target for the locator: the first byte chooses the implementation
// (modulo 14), the remaining bytes, NUL bytes included, are standard input.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "locator/locator.h"

namespace {

std::string Answer(std::int32_t impl, const std::string& input);
bool IsPositionWord(std::string_view text);
void Require(bool holds, const char* what, std::int32_t impl, const std::string& answer);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto impl = static_cast<std::int32_t>(data[0] % locate_point::ImplCount);
  const std::string input(data + 1, data + size);

  const std::string answer = Answer(impl, input);
  Require(answer.empty() || IsPositionWord(answer), "the output is one of the eleven words",
          impl, answer);
  Require(impl != 0 || !answer.empty(), "implementation 0 always writes a word", impl, answer);
  Require(Answer(impl, input) == answer, "the same input gives the same output", impl, answer);
  return 0;
}

namespace {

// What LocatePoint writes for `input` on a stream of its own.
std::string Answer(std::int32_t impl, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  locate_point::LocatePoint(impl, in, out);
  return out.str();
}

// One whole word: a second word or a line end after it makes this false.
bool IsPositionWord(std::string_view text) {
  static constexpr std::array<std::string_view, 11> kWords = {
      "OUTSIDE", "INSIDE", "TOP-LEFT", "TOP-RIGHT", "BOTTOM-LEFT", "BOTTOM-RIGHT",
      "LEFT",    "RIGHT",  "TOP",      "BOTTOM",    "ERROR"};
  return std::find(kWords.begin(), kWords.end(), text) != kWords.end();
}

// Aborts, so that libFuzzer keeps the input, when an invariant breaks.
void Require(bool holds, const char* what, std::int32_t impl, const std::string& answer) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (implementation %d wrote \"%s\")\n", what, impl,
               answer.c_str());
  std::abort();
}

}  // namespace
