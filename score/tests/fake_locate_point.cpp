// fake_locate_point: locate-point's command line over the real locator, but
// the implementations named in FAKE_LOCATE_POINT misbehave, e.g.
// FAKE_LOCATE_POINT=hang=3,crash=6,flood=8,fail=11:
//   hang   writes its pid into a file of FAKE_PID_DIR, then never ends
//   crash  aborts
//   flood  writes without end
//   fail   writes the right word, then exits with status 3
//   lose   the first time (marked by a file in FAKE_PID_DIR), kills the
//          process that started it, then goes on as the locator
//   top    writes TOP, whatever the input
//   vanish removes its own program file, so that no later run starts,
//          then goes on as the locator
//   flaky  aborts on every second run of it, counted in a file of FAKE_PID_DIR
// Started with SIGCHLD ignored, as a program that waits for its own children
// would fail, every implementation aborts.
// With FAKE_LOCATE_POINT_ON=INPUT set, they misbehave only on the standard
// input INPUT, and answer any other as the locator does.
//
// Usage: fake_locate_point N test-case < "left top width height x y"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "locator/locator.h"

namespace {

// The misbehaviour FAKE_LOCATE_POINT gives implementation `impl`, or "".
std::string ModeOf(std::int32_t impl) {
  const char* setting = std::getenv("FAKE_LOCATE_POINT");
  std::string_view rest = setting != nullptr ? setting : "";
  while (!rest.empty()) {
    const std::string_view entry = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
    const std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos && entry.substr(equals + 1) == std::to_string(impl)) {
      return std::string(entry.substr(0, equals));
    }
  }
  return "";
}

// Whether this is an even run of implementation `impl` in `dir`: each run
// appends a byte to the implementation's file there, and the file's size
// after the append numbers the run, whatever runs beside it.
bool EvenRun(const char* dir, std::int32_t impl) {
  const std::string counter = std::string(dir) + "/runs-" + std::to_string(impl);
  const int fd = open(counter.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  struct stat after {};
  const bool even = fd >= 0 && write(fd, "r", 1) == 1 && fstat(fd, &after) == 0 && after.st_size % 2 == 0;
  if (fd >= 0) close(fd);
  return even;
}

bool Ignored(int signal) {
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::int32_t impl = argc == 3 ? std::atoi(argv[1]) : 0;
  std::string mode = ModeOf(impl);
  const char* only = std::getenv("FAKE_LOCATE_POINT_ON");
  std::optional<std::string> input;
  if (only != nullptr) {
    input = std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (*input != only) mode.clear();
  }
  const char* dir = std::getenv("FAKE_PID_DIR");
  if (mode == "hang") {
    if (dir != nullptr) std::ofstream(std::string(dir) + "/" + std::to_string(getpid())) << "";
    for (;;) pause();
  }
  if (mode == "lose" && dir != nullptr) {
    const std::string marker = std::string(dir) + "/lost-" + std::to_string(impl);
    if (access(marker.c_str(), F_OK) != 0) {
      std::ofstream(marker) << "";
      kill(getppid(), SIGKILL);
    }
  }
  if (mode == "crash" || Ignored(SIGCHLD)) std::abort();
  if (mode == "flaky" && dir != nullptr && EvenRun(dir, impl)) std::abort();
  if (mode == "top") {
    std::cout << "TOP";
    return 0;
  }
  if (mode == "vanish") {
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length > 0) unlink(self.data());
  }
  if (mode == "flood") {
    const std::string block(1 << 16, 'A');
    while (std::cout.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    return 1;
  }
  if (input) {
    std::istringstream in(*input);
    locate_point::LocatePoint(impl, in, std::cout);
  } else {
    locate_point::LocatePoint(impl);
  }
  return mode == "fail" ? 3 : 0;
}
