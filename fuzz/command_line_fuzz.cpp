// Fuzz target for the command line: the bytes, split at each NUL, are the
// arguments after the program's name. No bytes at all is no argument; pieces
// after the fourth are dropped, since four or more arguments all take the same
// path and an argument cannot hold a NUL. Standard input is always the query
// "0 0 10 5 5 0", which every implementation answers "TOP" except 4, which
// writes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/front_end.h"

namespace {

constexpr std::size_t kMostArguments = 4;
constexpr std::string_view kQuery = "0 0 10 5 5 0";
constexpr std::string_view kTraceLine =
    "exception: 'Invalid impl' of type class std::runtime_error\n";

std::vector<std::string> SplitArguments(std::string_view bytes);
bool SelectsNumber(const std::vector<std::string>& args);
void Require(bool holds, const char* what, const std::vector<std::string>& args);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(data, data + size);
  const std::vector<std::string> args = SplitArguments(bytes);
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());

  std::istringstream in{std::string(kQuery)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = locate_point::RunLocatePoint(argv, in, out, err);

  Require(status == 0 || status == 1, "the status is 0 or 1", args);
  Require((status == 1) == (out.str() == "ERROR\n"), "status 1 exactly when the output is ERROR\\n",
          args);
  Require(status == 1 || out.str() == "TOP" || (out.str().empty() && SelectsNumber(args)),
          "a locator run answers TOP, or nothing when implementation 4 was chosen", args);
  const bool traces = args.size() == 3 && args[2] == "--is-trace";
  Require(err.str().empty() || (err.str() == kTraceLine && traces),
          "standard error is empty, or the trace line under --is-trace", args);
  return 0;
}

namespace {

std::vector<std::string> SplitArguments(std::string_view bytes) {
  std::vector<std::string> args;
  if (bytes.empty()) return args;
  while (args.size() < kMostArguments) {
    const std::size_t end = bytes.find('\0');
    args.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return args;
}

// Whether the arguments take the form that parses a number: N test-case, with
// or without --is-trace.
bool SelectsNumber(const std::vector<std::string>& args) {
  return (args.size() == 2 || args.size() == 3) && args[1] == "test-case" &&
         (args.size() == 2 || args[2] == "--is-trace");
}

// Aborts, so that libFuzzer keeps the input, when an invariant breaks.
void Require(bool holds, const char* what, const std::vector<std::string>& args) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (%zu arguments)\n", what, args.size());
  std::abort();
}

}  // namespace
