// Watching case files: their folders through inotify, the keys through the
// terminal put in non-canonical mode, both waited on with ppoll. The folders
// are looked up again each second and after any event on a folder itself, so
// that a folder replaced or a link pointed elsewhere is watched anew.
#include "score/workflows/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/stop_signals.h"
#include "score/util/descriptor.h"
#include "score/util/expected.h"

namespace locate_score {

namespace {

constexpr int kQuietMs = 100;    // saves closer together than this are one
constexpr int kLookAgainMs = 1000;  // how often the folders are looked up again

// Signals that end the watch: the terminal's mode is put back first.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

constexpr std::uint32_t kSaveEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;
constexpr std::uint32_t kFolderEvents = IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT;

// One folder watched: the names in it that count (every name but those
// starting with a dot for a folder given and the folders in it), the folder
// its path named when the watch was added, and the watch (-1 while it cannot
// be watched).
struct Folder {
  std::set<std::string> names;
  bool everyName = false;
  dev_t device = 0;
  ino_t inode = 0;
  int wd = -1;
};

// The folders watched, by path.
using Folders = std::map<std::string, Folder>;

// What a look at the folders came to: whether any is watched anew (its
// files may have changed unseen), and why one cannot be watched ("" when
// all are).
struct LookedUp {
  bool changed = false;
  std::string problem;
};

// The terminal's mode as it was and as the keys want it, for the handlers.
termios gSaved{};
termios gKeys{};
volatile std::sig_atomic_t gKeysSet = 0;
volatile std::sig_atomic_t gResumed = 0;

// Keys arrive one by one, unechoed, and Ctrl-C and Ctrl-Z as keys. The mode
// is put back when this ends, when a signal ends the process, and while it
// is stopped; it is set again when it goes on. SIGTSTP is blocked but while
// keys are waited for, so that a stop never cuts a round short.
class KeysMode {
 public:
  KeysMode();
  ~KeysMode();
  KeysMode(const KeysMode&) = delete;
  KeysMode& operator=(const KeysMode&) = delete;
  KeysMode(KeysMode&&) = delete;
  KeysMode& operator=(KeysMode&&) = delete;

  // The signal mask to wait with: this thread's, SIGTSTP let through.
  [[nodiscard]] const sigset_t& WaitMask() const { return waitMask_; }

 private:
  std::vector<std::pair<int, struct sigaction>> handled_;
  sigset_t oldMask_;
  sigset_t waitMask_;
};

enum class Wake { Saved, Enter, Quit };

Folders Wanted(std::span<const std::string> files);
void WantWhole(Folders& folders, const std::filesystem::path& folder);
LookedUp LookUp(int inotify, Folders& folders, std::span<const std::string> files);
std::string CannotWatch(const std::string& folder, const char* reason);
std::filesystem::path FirstMissing(const std::filesystem::path& folder);
Wake WaitForWake(int inotify, Folders& folders, std::span<const std::string> files, const KeysMode& keys,
                 std::ostream& err, std::string& problem);
int Poll(std::array<pollfd, 2>& waits, int waitMs, const KeysMode& keys);
bool LookAgain(int inotify, Folders& folders, std::span<const std::string> files, std::ostream& err,
               std::string& problem);
std::optional<Wake> TakeKey();
bool TakeEvents(int inotify, const Folders& folders, bool& folderEvent);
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
  if (!inotify.IsOpen()) {
    err << "locate-score: --watch: inotify: " << std::strerror(errno) << '\n';
    return ExitStatus::Error;
  }
  Folders folders;
  const LookedUp first = LookUp(inotify.Get(), folders, files);
  if (!first.problem.empty()) {
    err << "locate-score: --watch: " << first.problem << '\n';
    return ExitStatus::Error;
  }
  const KeysMode keys;
  ExitStatus status = ExitStatus::Success;
  std::string problem;
  for (Wake wake = Wake::Saved; wake != Wake::Quit;
       wake = WaitForWake(inotify.Get(), folders, files, keys, err, problem)) {
    gResumed = 0;
    // A link saved to point elsewhere has its new folder watched before the
    // round reads it, so that no save in between is missed.
    if (wake != Wake::Enter) problem = LookUp(inotify.Get(), folders, files).problem;
    status = Play(out, round, files.size());
    if (!problem.empty()) err << "locate-score: --watch: " << problem << '\n' << std::flush;
  }
  return status;
}

namespace {

// Puts the terminal back and ends as `signal` says.
void OnEnd(int signal) {
  if (gKeysSet != 0) static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &gSaved));
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  static_cast<void>(sigaction(signal, &byDefault, nullptr));
  static_cast<void>(raise(signal));
}

// Puts the terminal back and stops; gone on, sets the keys' mode again and
// tells the loop to score again, the screen being someone else's meanwhile.
void OnStop(int /*signal*/) {
  const int savedErrno = errno;
  if (gKeysSet != 0) static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &gSaved));
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  struct sigaction ours {};
  static_cast<void>(sigaction(SIGTSTP, &byDefault, &ours));
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  static_cast<void>(sigprocmask(SIG_UNBLOCK, &stop, nullptr));
  static_cast<void>(raise(SIGTSTP));  // stopped here until SIGCONT
  static_cast<void>(sigprocmask(SIG_BLOCK, &stop, nullptr));
  static_cast<void>(sigaction(SIGTSTP, &ours, nullptr));
  if (gKeysSet != 0) static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &gKeys));
  gResumed = 1;
  errno = savedErrno;
}

// Blocks SIGTSTP; the mask as it was.
sigset_t BlockStop() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t old;
  // Blocking a valid set cannot fail.
  static_cast<void>(sigprocmask(SIG_BLOCK, &stop, &old));
  return old;
}

sigset_t WithoutStop(sigset_t mask) {
  sigdelset(&mask, SIGTSTP);
  return mask;
}

// A signal the caller ignored is left ignored.
KeysMode::KeysMode() : oldMask_(BlockStop()), waitMask_(WithoutStop(oldMask_)) {
  if (tcgetattr(STDIN_FILENO, &gSaved) == 0) {
    gKeys = gSaved;
    gKeys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    gKeys.c_cc[VMIN] = 1;
    gKeys.c_cc[VTIME] = 0;
    gKeysSet = tcsetattr(STDIN_FILENO, TCSANOW, &gKeys) == 0 ? 1 : 0;
  }
  const auto handle = [&](int signal, void (*handler)(int)) {
    if (Ignored(signal)) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    if (sigaction(signal, &action, &old) == 0) handled_.emplace_back(signal, old);
  };
  for (const int signal : kEndSignals) handle(signal, OnEnd);
  handle(SIGTSTP, OnStop);
}

KeysMode::~KeysMode() {
  for (const auto& [signal, old] : handled_) static_cast<void>(sigaction(signal, &old, nullptr));
  if (gKeysSet != 0) static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &gSaved));
  gKeysSet = 0;
  static_cast<void>(sigprocmask(SIG_SETMASK, &oldMask_, nullptr));
}

// The folder of each file and, for a file that is a symbolic link, the
// folder of what it points to, each with the names that count in it; a
// folder given whole, with the folders in it.
Folders Wanted(std::span<const std::string> files) {
  Folders folders;
  const auto add = [&](const std::filesystem::path& path) {
    folders[path.has_parent_path() ? path.parent_path().string() : "."].names.insert(path.filename().string());
  };
  for (const std::string& file : files) {
    std::error_code unlooked;
    if (std::filesystem::is_directory(file, unlooked)) {
      WantWhole(folders, file);
      continue;
    }
    add(file);
    struct stat link {};
    if (lstat(file.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(file, error);
    if (!error) add(target);
  }
  return folders;
}

// Wants `folder` and the folders in it (not those starting with a dot), every
// name in each, so that a student's save or a new student counts.
void WantWhole(Folders& folders, const std::filesystem::path& folder) {
  folders[folder.string()].everyName = true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code kind;
    if (!entry.path().filename().string().starts_with('.') && entry.is_directory(kind)) {
      folders[entry.path().string()].everyName = true;
    }
  }
}

// Watches each wanted folder that its path names anew: one not watched yet,
// replaced, or come back. A folder's identity is taken before its watch is
// added, so that one replaced in between is watched again at the next look.
LookedUp LookUp(int inotify, Folders& folders, std::span<const std::string> files) {
  LookedUp looked;
  Folders wanted = Wanted(files);
  for (auto& [path, folder] : wanted) {
    if (const auto was = folders.find(path); was != folders.end()) {
      folder.device = was->second.device;
      folder.inode = was->second.inode;
      folder.wd = was->second.wd;
    }
    struct stat now {};
    if (stat(path.c_str(), &now) != 0) {
      if (looked.problem.empty()) looked.problem = CannotWatch(path, std::strerror(errno));
      folder.wd = -1;
      continue;
    }
    if (folder.wd >= 0 && now.st_dev == folder.device && now.st_ino == folder.inode) continue;
    folder.device = now.st_dev;
    folder.inode = now.st_ino;
    folder.wd = inotify_add_watch(inotify, path.c_str(), kSaveEvents | kFolderEvents);
    if (folder.wd >= 0) {
      looked.changed = true;
    } else if (looked.problem.empty()) {
      looked.problem = "cannot watch " + path + ": " + std::strerror(errno);
    }
  }
  folders = std::move(wanted);
  return looked;
}

// "cannot watch FOLDER: REASON" for a folder that cannot be looked up; one
// missing behind a link is named, with the link it is reached through.
std::string CannotWatch(const std::string& folder, const char* reason) {
  const std::string missing = FirstMissing(folder).string();
  const std::string through = missing == folder ? "" : " (through " + EscapeInput(folder) + ")";
  return "cannot watch " + EscapeInput(missing) + through + ": " + reason;
}

// The first folder on the way to `folder` that is missing, links followed;
// `folder` itself when none is found missing or the links go on too long.
std::filesystem::path FirstMissing(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  constexpr int kMostLinks = 40;  // as many as the kernel follows
  fs::path way = folder;
  for (int links = 0; links < kMostLinks; ++links) {
    fs::path at;
    auto part = way.begin();
    struct stat status {};
    for (; part != way.end(); ++part) {
      if (lstat((at / *part).c_str(), &status) != 0) return at / *part;
      if (S_ISLNK(status.st_mode)) break;
      at /= *part;
    }
    std::error_code error;
    const fs::path target = part == way.end() ? fs::path() : fs::read_symlink(at / *part, error);
    if (target.empty() || error) return folder;
    fs::path next = at / target;
    for (++part; part != way.end(); ++part) next /= *part;
    way = next;
  }
  return folder;
}

// Waits for a save of a watched file, then for 100 ms without one, or for a
// key that scores again or quits; a folder watched anew, or the end of a
// stop, scores again too. Why a folder cannot be watched is said once, when
// it changes.
Wake WaitForWake(int inotify, Folders& folders, std::span<const std::string> files, const KeysMode& keys,
                 std::ostream& err, std::string& problem) {
  bool saved = false;
  for (;;) {
    std::array<pollfd, 2> waits = {{{STDIN_FILENO, POLLIN, 0}, {inotify, POLLIN, 0}}};
    const int ready = Poll(waits, saved ? kQuietMs : kLookAgainMs, keys);
    if (ready < 0 && errno != EINTR) return Wake::Quit;
    if (gResumed != 0) return Wake::Enter;
    if (ready == 0 && saved) return Wake::Saved;
    bool folderEvent = false;
    if (ready > 0 && (waits[1].revents & POLLIN) != 0) saved = TakeEvents(inotify, folders, folderEvent) || saved;
    if (ready == 0 || folderEvent) saved = LookAgain(inotify, folders, files, err, problem) || saved;
    if (ready <= 0 || waits[0].revents == 0) continue;
    if (const std::optional<Wake> wake = TakeKey()) return *wake;
  }
}

// Waits up to `waitMs` for `waits`, with the keys' signal mask; ppoll's count.
int Poll(std::array<pollfd, 2>& waits, int waitMs, const KeysMode& keys) {
  const timespec wait{waitMs / 1000, static_cast<long>(waitMs % 1000) * 1'000'000};
  return ppoll(waits.data(), waits.size(), &wait, &keys.WaitMask());
}

// Looks the folders up again; true when one is watched anew. A new problem
// is said, and kept in `problem`.
bool LookAgain(int inotify, Folders& folders, std::span<const std::string> files, std::ostream& err,
               std::string& problem) {
  const LookedUp looked = LookUp(inotify, folders, files);
  if (looked.problem != problem) {
    problem = looked.problem;
    if (!problem.empty()) err << "locate-score: --watch: " << problem << '\n' << std::flush;
  }
  return looked.changed;
}

// Reads a key: what it wakes for, or nothing for a key that does not wake.
std::optional<Wake> TakeKey() {
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) != 1) return Wake::Quit;
  if (key == 'q' || key == 'Q' || key == '\x03' || key == '\x04') return Wake::Quit;
  if (key == '\n' || key == '\r') return Wake::Enter;
  // Ctrl-Z stops the job, as the terminal would have.
  if (key == '\x1a') static_cast<void>(kill(0, SIGTSTP));
  return std::nullopt;
}

// Reads the waiting events; true when one names a watched file.
// `folderEvent` is set when a watched folder itself was moved or deleted.
bool TakeEvents(int inotify, const Folders& folders, bool& folderEvent) {
  // Two paths of one folder share its watch.
  std::map<int, std::set<std::string>> names;
  std::set<int> whole;
  for (const auto& [path, folder] : folders) {
    if (folder.wd < 0) continue;
    names[folder.wd].insert(folder.names.begin(), folder.names.end());
    if (folder.everyName) whole.insert(folder.wd);
  }
  bool named = false;
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (ssize_t got = 0; (got = read(inotify, buffer.data(), buffer.size())) > 0;) {
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      const auto folder = names.find(event.wd);
      if ((event.mask & (kFolderEvents | IN_Q_OVERFLOW)) != 0) folderEvent = true;
      const bool counts = folder != names.end() && (whole.contains(event.wd) ? name[0] != '.'
                                                                           : folder->second.contains(std::string(name)));
      if (event.len > 0 && counts) named = true;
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
