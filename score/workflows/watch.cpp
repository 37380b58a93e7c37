// Watching case files: their folders through inotify, the keys through the
// terminal put in non-canonical mode, both waited on with poll.
#include "score/workflows/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "score/util/descriptor.h"
#include "score/util/expected.h"

namespace locate_score {

namespace {

constexpr int kQuietMs = 100;  // saves closer together than this are one

// The base names watched in each watched folder, by watch descriptor.
using Watched = std::map<int, std::set<std::string>>;

// Keys arrive one by one, unechoed, and Ctrl-C as a key; the terminal's mode
// is put back when this ends.
class KeysMode {
 public:
  KeysMode();
  ~KeysMode();
  KeysMode(const KeysMode&) = delete;
  KeysMode& operator=(const KeysMode&) = delete;
  KeysMode(KeysMode&&) = delete;
  KeysMode& operator=(KeysMode&&) = delete;

 private:
  termios saved_{};
  bool changed_ = false;
};

enum class Wake { Saved, Enter, Quit };

Expected<Watched> WatchFolders(int inotify, std::span<const std::string> files);
Wake WaitForWake(int inotify, const Watched& watched);
bool TakeEvents(int inotify, const Watched& watched);
ExitStatus Play(std::ostream& out, const std::function<WatchRound()>& round, std::size_t fileCount);

}  // namespace

Expected<void> CheckWatchable(std::span<const std::string> files) {
  if (std::getenv("CI") != nullptr) return Error("is not for CI jobs (CI is set)");
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
    return Error("needs a terminal on standard input and standard output");
  }
  for (const std::string& file : files) {
    if (file == "-") return Error("cannot watch standard input (-) for saves");
  }
  return {};
}

ExitStatus Watch(std::span<const std::string> files, std::ostream& out, std::ostream& err,
                 const std::function<WatchRound()>& round) {
  const Descriptor inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  const Expected<Watched> watched = inotify.IsOpen() ? WatchFolders(inotify.Get(), files)
                                                     : Error(std::string("inotify: ") + std::strerror(errno));
  if (!watched) {
    err << "locate-score: --watch: " << watched.error() << '\n';
    return ExitStatus::Error;
  }
  const KeysMode keys;
  ExitStatus status = ExitStatus::Success;
  for (Wake wake = Wake::Saved; wake != Wake::Quit; wake = WaitForWake(inotify.Get(), *watched)) {
    status = Play(out, round, files.size());
  }
  return status;
}

namespace {

KeysMode::KeysMode() {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios keys = saved_;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  changed_ = tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
}

KeysMode::~KeysMode() {
  if (changed_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

// Watches the folder of each file for files written, moved in or made; the
// names watched, or what failed.
Expected<Watched> WatchFolders(int inotify, std::span<const std::string> files) {
  Watched watched;
  for (const std::string& file : files) {
    const std::filesystem::path path(file);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const int wd = inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    if (wd < 0) return Error("cannot watch " + folder + ": " + std::strerror(errno));
    watched[wd].insert(path.filename().string());
  }
  return watched;
}

// Waits for a save of a watched file, then for 100 ms without one, or for a
// key that scores again or quits.
Wake WaitForWake(int inotify, const Watched& watched) {
  bool saved = false;
  for (;;) {
    std::array<pollfd, 2> waits = {{{STDIN_FILENO, POLLIN, 0}, {inotify, POLLIN, 0}}};
    const int ready = poll(waits.data(), waits.size(), saved ? kQuietMs : -1);
    if (ready < 0 && errno != EINTR) return Wake::Quit;
    if (ready == 0) return Wake::Saved;
    if ((waits[1].revents & POLLIN) != 0) saved = TakeEvents(inotify, watched) || saved;
    if (waits[0].revents == 0) continue;
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) return Wake::Quit;
    if (key == 'q' || key == 'Q' || key == '\x03' || key == '\x04') return Wake::Quit;
    if (key == '\n' || key == '\r') return Wake::Enter;
  }
}

// Reads the waiting events; true when one names a watched file.
bool TakeEvents(int inotify, const Watched& watched) {
  bool named = false;
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (ssize_t got = 0; (got = read(inotify, buffer.data(), buffer.size())) > 0;) {
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      const auto folder = watched.find(event.wd);
      if (event.len > 0 && folder != watched.end() && folder->second.contains(std::string(name))) named = true;
      at += sizeof event + event.len;
    }
  }
  return named;
}

// One round: the screen cleared, the report, its summary line and time, and
// what the keys do; the round's status.
ExitStatus Play(std::ostream& out, const std::function<WatchRound()>& round, std::size_t fileCount) {
  out << "\033[H\033[2J" << std::flush;
  const auto start = std::chrono::steady_clock::now();
  const WatchRound played = round();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  out << '\n'
      << played.summary << " · " << std::fixed << std::setprecision(2) << took.count() << " s\n"
      << "watching " << fileCount << (fileCount == 1 ? " file" : " files")
      << " for saves: Enter scores again, q quits\n"
      << std::defaultfloat << std::flush;
  return played.status;
}

}  // namespace

}  // namespace locate_score
