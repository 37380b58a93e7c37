// locate-score: which of locate-point's faulty implementations a file of test
// cases exposes.
//
// Usage: locate-score [--program PATH] [-j N] [--timeout-ms MS] [--min-exposed K] [-v]
//                     [--format FORMAT [-o FILE]]... FILE...
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <span>

#include "score/front_end.h"

int main(int argc, char* argv[]) {
  // Reports go out through the streams' own buffers, not a C stdio call each.
  std::ios::sync_with_stdio(false);
  const std::span<const char* const> args =
      argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  // NO_COLOR turns colour off whatever its value, the empty string included.
  const locate_score::Terminal terminal{isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr,
                          isatty(STDERR_FILENO) == 1};
  const int status = locate_score::RunLocateScore(args, std::cin, std::cout, std::cerr, terminal);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "locate-score: cannot write the report\n";
    return 1;
  }
  return status;
}
