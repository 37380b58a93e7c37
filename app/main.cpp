// locate-point: where a point lies against an axis-aligned rectangle.
//
// Usage: locate-point [N test-case [--is-trace]] < "left top width height x y"
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <span>

#include "app/front_end.h"

namespace {

bool FlushStandardOutput();

}  // namespace

int main(int argc, char* argv[]) {
  // A process may be started with no argument vector at all, not even its name.
  const std::span<const char* const> args =
      argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  const int status = locate_point::RunLocatePoint(args, std::cin, std::cout, std::cerr);

  // A word lost on the way out must not pass for "no word", itself an answer.
  if (!FlushStandardOutput()) {
    std::cerr << "locate-point: cannot write standard output: " << std::strerror(errno) << '\n';
    return 1;
  }
  return status;
}

namespace {

// Pushes what standard output holds to its file; false, with errno set, when
// that write failed.
bool FlushStandardOutput() {
  errno = 0;
  std::cout.flush();
  if (std::cout.good()) return true;
  if (errno == 0) errno = EIO;
  return false;
}

}  // namespace
