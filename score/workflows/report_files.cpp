// Report files: told apart by device and inode, checked before the run,
// written whole after it.
#include "score/workflows/report_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <ostream>
#include <utility>
#include <vector>

#include "score/cases/case_file.h"
#include "score/util/descriptor_streams.h"
#include "score/util/split_path.h"
#include "score/util/temporary_file.h"

namespace locate_score {

namespace {

// The termination signals held back while a temporary file exists, so that
// none is left behind; `Interrupted` tells whether one came meanwhile.
class TerminationHeld {
 public:
  TerminationHeld();
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;
  TerminationHeld(TerminationHeld&&) = delete;
  TerminationHeld& operator=(TerminationHeld&&) = delete;
  ~TerminationHeld();  // a signal that came meanwhile is taken now

  [[nodiscard]] bool Interrupted() const;

 private:
  sigset_t held_{};
  sigset_t before_{};
};

// What a report or case file names, compared by device and inode: an existing
// file itself, or for a file yet to be made its folder and its name there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;     // empty for an existing file
  bool shared = false;    // a character device, such as a terminal or /dev/null, which no report writes over
  bool discards = false;  // /dev/null or /dev/zero: they keep nothing, so any number of reports may go there

  [[nodiscard]] bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && name == other.name;
  }
};

// The identity of `path`, "-" being standard input; nothing when neither the
// file nor its folder can be found.
std::optional<FileIdentity> IdentifyPath(const std::string& path);
// The identity of open descriptor `fd`, or nothing when it is not open.
std::optional<FileIdentity> IdentifyDescriptor(int fd);
FileIdentity IdentityOf(const struct stat& status);

// A file as its identity and its name in a message.
struct SeenFile {
  FileIdentity identity;
  std::string shown;
};

// The case files a report could write over: not a terminal, say.
std::vector<SeenFile> CaseFilesSeen(std::span<const std::string> caseFiles);
// Where a report goes, or nothing when nowhere to check (a file that discards,
// or one that cannot be found).
std::optional<SeenFile> ReportSeen(const ReportFile& file);
// Why `report` cannot go where it does: over a file read, a `kind`, or an
// earlier report.
Expected<void> CheckReportApart(const SeenFile& report, std::span<const SeenFile> cases, std::string_view kind,
                                std::span<const SeenFile> earlier);
Expected<void, int> WriteWhole(int fd, const std::function<void(std::ostream&)>& write);
mode_t NewFileMode();

}  // namespace

ReportFile::ReportFile(std::optional<std::string> path) : path_(std::move(path)) {}

Expected<void> ReportFile::Prepare() {
  if (!path_) return {};
  const char* path = path_->c_str();
  struct stat status {};
  if (stat(path, &status) == 0) {
    const std::optional<FileIdentity> output = IdentifyDescriptor(STDOUT_FILENO);
    standardOutput_ = output && !output->shared && *output == IdentityOf(status);
    if (standardOutput_) return {};
    if (S_ISDIR(status.st_mode)) return Failure(EISDIR);
    if (!S_ISREG(status.st_mode)) {
      direct_ = Descriptor(open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY));
      if (!direct_.IsOpen()) return Failure(errno);
      return {};
    }
    if (access(path, W_OK) != 0) return Failure(errno);
    char* resolved = realpath(path, nullptr);  // a symbolic link stays one
    if (resolved == nullptr) return Failure(errno);
    target_ = resolved;
    std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's
    mode_ = status.st_mode & 07777U;
  } else {
    if (errno != ENOENT) return Failure(errno);
    target_ = *path_;
    mode_ = NewFileMode();
  }
  // The probe is made and removed with the signals held, so that none is left.
  const TerminationHeld held;
  if (const Expected<TemporaryFile, int> probe = TemporaryFile::Beside(target_); !probe) {
    return Failure(probe.error());
  }
  return {};
}

// A writer that throws is caught here, so that its temporary file is unwound
// and removed and the run ends with what failed rather than an abort.
Expected<void> ReportFile::Stage(std::ostream& standardOutput, const std::function<void(std::ostream&)>& write) {
  try {
    if (OnStandardOutput()) {
      write(standardOutput);
      return {};
    }
    return direct_.IsOpen() ? WriteDirectly(write) : WriteTemporary(write);
  } catch (const std::bad_alloc&) {
    return Failure(ENOMEM);
  } catch (const std::exception& error) {
    return Error("cannot write " + Shown() + ": " + error.what());
  }
}

Expected<void> ReportFile::WriteDirectly(const std::function<void(std::ostream&)>& write) {
  const Expected<void, int> written = WriteWhole(direct_.Get(), write);
  const Expected<void, int> closed = direct_.CloseChecked();
  if (!written) return Failure(written.error());
  if (!closed) return Failure(closed.error());
  return {};
}

// The temporary file is kept only once written whole and on the disk.
Expected<void> ReportFile::WriteTemporary(const std::function<void(std::ostream&)>& write) {
  Expected<TemporaryFile, int> temporary = TemporaryFile::Beside(target_);
  if (!temporary) return Failure(temporary.error());
  const int fd = temporary->File().Get();
  if (fchmod(fd, mode_) != 0) return Failure(errno);
  if (const Expected<void, int> written = WriteWhole(fd, write); !written) return Failure(written.error());
  if (fsync(fd) != 0) return Failure(errno);
  if (const Expected<void, int> closed = temporary->Close(); !closed) return Failure(closed.error());
  staged_ = std::move(*temporary);
  return {};
}

Expected<void> ReportFile::Commit() {
  if (!staged_) return {};
  const Expected<void, int> renamed = staged_->Commit();
  staged_.reset();
  if (!renamed) return Failure(renamed.error());
  return {};
}

// The reports on standard output, a FIFO or a device go first, with the
// signals let through so that a reader that stalls can be interrupted; the
// signals are then held from the first temporary file to the last rename, so
// that a termination signal meanwhile ends the process with none left.
std::vector<std::string> WriteReportFiles(std::span<ReportFile> files, std::ostream& standardOutput,
                                          const std::function<void(std::size_t report, std::ostream& out)>& write) {
  std::vector<std::string> failures;
  const auto stage = [&](std::size_t i) {
    const Expected<void> staged = files[i].Stage(standardOutput, [&](std::ostream& out) { write(i, out); });
    if (!staged) failures.push_back(staged.error());
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].ThroughTemporary()) stage(i);
  }
  const TerminationHeld held;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].ThroughTemporary()) stage(i);
  }
  const bool interrupted = held.Interrupted();
  for (ReportFile& file : files) {
    if (interrupted && failures.empty() && file.staged_) failures.push_back(file.Failure(EINTR).reason);
    // A rename that fails, rare once the folder took the probe, stops the
    // ones after it.
    if (failures.empty()) {
      if (const Expected<void> committed = file.Commit(); !committed) failures.push_back(committed.error());
    }
    file.staged_.reset();
  }
  return failures;
}

std::string ReportFile::Shown() const { return path_ ? EscapeInput(*path_) : "standard output"; }

Unexpected<std::string> ReportFile::Failure(int error) const {
  return Error("cannot write " + Shown() + ": " + std::strerror(error));
}

Expected<void> CheckReportsApart(std::span<const ReportFile> reports, std::span<const std::string> inputs,
                                 std::string_view kind) {
  const std::vector<SeenFile> cases = CaseFilesSeen(inputs);
  std::vector<SeenFile> earlier;
  for (const ReportFile& file : reports) {
    const std::optional<SeenFile> report = ReportSeen(file);
    if (!report) continue;
    TRY(CheckReportApart(*report, cases, kind, earlier));
    earlier.push_back(*report);
  }
  return {};
}

namespace {

constexpr std::array kTerminationSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ};

TerminationHeld::TerminationHeld() {
  sigemptyset(&held_);
  for (const int signal : kTerminationSignals) sigaddset(&held_, signal);
  pthread_sigmask(SIG_BLOCK, &held_, &before_);
}

TerminationHeld::~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

bool TerminationHeld::Interrupted() const {
  sigset_t pending;
  sigpending(&pending);
  return std::ranges::any_of(kTerminationSignals, [&](int signal) {
    return sigismember(&pending, signal) == 1 && sigismember(&before_, signal) == 0;
  });
}

std::vector<SeenFile> CaseFilesSeen(std::span<const std::string> caseFiles) {
  std::vector<SeenFile> cases;
  for (const std::string& file : caseFiles) {
    const std::optional<FileIdentity> identity = IdentifyPath(file);
    if (identity && !identity->shared) cases.push_back({*identity, Quoted(file)});
  }
  return cases;
}

std::optional<SeenFile> ReportSeen(const ReportFile& file) {
  const std::optional<std::string>& path = file.path();
  const std::optional<FileIdentity> identity = path ? IdentifyPath(*path) : IdentifyDescriptor(STDOUT_FILENO);
  if (!identity || identity->discards) return std::nullopt;
  return SeenFile{*identity, path ? Quoted(*path) : "standard output"};
}

Expected<void> CheckReportApart(const SeenFile& report, std::span<const SeenFile> cases, std::string_view kind,
                                std::span<const SeenFile> earlier) {
  for (const SeenFile& caseFile : cases) {
    if (caseFile.identity == report.identity) {
      return Error("the report " + report.shown + " would write over the " + std::string(kind) + " " + caseFile.shown);
    }
  }
  for (const SeenFile& other : earlier) {
    if (other.identity != report.identity) continue;
    if (other.shown == report.shown) return Error("two reports to one file " + report.shown);
    return Error("two reports to one file: " + other.shown + " and " + report.shown);
  }
  return {};
}

std::optional<FileIdentity> IdentifyPath(const std::string& path) {
  if (path == "-") return IdentifyDescriptor(STDIN_FILENO);
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return IdentityOf(status);
  if (errno != ENOENT) return std::nullopt;
  const auto [folder, name] = Split(path);
  if (name.empty() || stat(folder.c_str(), &status) != 0) return std::nullopt;
  FileIdentity identity = IdentityOf(status);
  identity.name = name;
  return identity;
}

std::optional<FileIdentity> IdentifyDescriptor(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

FileIdentity IdentityOf(const struct stat& status) {
  const bool character = S_ISCHR(status.st_mode);
  // Linux's memory devices: null is 1:3 and zero 1:5.
  const bool discards = character && (status.st_rdev == makedev(1, 3) || status.st_rdev == makedev(1, 5));
  return {status.st_dev, status.st_ino, {}, character, discards};
}

// Writes what `write` puts on a stream to `fd`; or the errno of what failed.
Expected<void, int> WriteWhole(int fd, const std::function<void(std::ostream&)>& write) {
  DescriptorOutput buffer(fd);
  std::ostream stream(&buffer);
  try {
    write(stream);
    stream.flush();
  } catch (const std::bad_alloc&) {
    return Error(ENOMEM);
  }
  return buffer.Written();
}

// What open(2) would give a new file: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666U & ~mask;
}

}  // namespace

}  // namespace locate_score
