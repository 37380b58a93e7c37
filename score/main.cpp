// locate-score: which of locate-point's faulty implementations a file of test
// cases exposes.
//
// Usage: locate-score [OPTION]... FILE...
//        locate-score merge [OPTION]... PART...
//        locate-score suggest [OPTION]... [FILE]...
// The options are those of `locate-score --help`, read from one table in
// cli/options.cpp.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <ostream>
#include <span>
#include <string_view>

#include "score/cli/front_end.h"
#include "score/scoring/verdicts.h"
#include "score/util/descriptor_streams.h"

// NOLINTNEXTLINE(bugprone-exception-escape): error() is read only when Written() failed, and then holds one
int main(int argc, char* argv[]) {
  // Reports go out through the streams' own buffers, not a C stdio call each.
  std::ios::sync_with_stdio(false);
  // SIGCHLD ignored on entry would leave no child to wait for, here and in the
  // programs run, which inherit it; setting the default cannot fail.
  static_cast<void>(std::signal(SIGCHLD, SIG_DFL));
  const std::span<const char* const> args =
      argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  // NO_COLOR turns colour off whatever its value, the empty string included;
  // so does a terminal that says it has none.
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  const locate_score::Terminal terminal{
      isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr && !dumb,
      isatty(STDERR_FILENO) == 1};
  // std::cin takes a failed read for the end of the file.
  locate_score::DescriptorInput standardInput(STDIN_FILENO);
  std::istream in(&standardInput);
  // Standard output through a buffer that keeps the reason a write failed;
  // standard error still waits for what is before it there.
  locate_score::DescriptorOutput standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  std::ostream* const tied = std::cerr.tie(&out);
  int status = 0;
  try {
    status = locate_score::RunLocateScore(args, in, out, std::cerr, terminal);
  } catch (const std::bad_alloc&) {
    // A message and the status of a run that could not be made, not an abort.
    std::cerr.tie(tied);
    std::cerr << "locate-score: out of memory\n";
    return locate_score::ExitCode(locate_score::ExitStatus::Error);
  }
  out.flush();
  std::cerr.tie(tied);  // `out` goes before the standard streams are flushed at exit
  const locate_score::Expected<void, int> written = standardOutput.Written();
  int error = written ? 0 : written.error();
  // A file system may tell of a failed write only at the close; EBADF is a
  // standard output that was never open, and so never written.
  if (error == 0 && close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) error = errno;
  if (error != 0) {
    std::cerr << "locate-score: cannot write the report: " << std::strerror(error) << '\n';
    return locate_score::ExitCode(locate_score::ExitStatus::Error);
  }
  return status;
}
