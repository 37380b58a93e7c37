// Temporary files beside their targets: made by mkostemp, renamed into place
// or unlinked.
#include "score/util/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "score/util/split_path.h"

namespace locate_score {

namespace {

constexpr std::size_t kLongestBase = 200;  // leaves room under NAME_MAX for the dot and suffix

}  // namespace

// The file is made in the target's own folder because rename cannot cross file systems. For
// "out/a.txt" the template is "out/.a.txt.XXXXXX", and mkostemp writes the name it chose over the
// X's in path itself.
Expected<TemporaryFile, int> TemporaryFile::Beside(const std::string& target) {
  const auto [folder, name] = Split(target);
  std::string path = folder + "/." + name.substr(0, kLongestBase) + ".XXXXXX";
  Descriptor file(mkostemp(path.data(), O_CLOEXEC));
  if (!file.IsOpen()) return Error(errno);
  return TemporaryFile(std::move(file), std::move(path), target);
}

TemporaryFile::TemporaryFile(Descriptor file, std::string path, std::string target)
    : file_(std::move(file)), path_(std::move(path)), target_(std::move(target)) {}

// An empty path_ means there is no file to remove. The exchange makes sure of it, as a moved-from
// string need not be empty.
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::exchange(other.path_, {})),
      target_(std::move(other.target_)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    // The file held until now is removed before its path is overwritten.
    Remove();
    file_ = std::move(other.file_);
    path_ = std::exchange(other.path_, {});
    target_ = std::move(other.target_);
  }
  return *this;
}

TemporaryFile::~TemporaryFile() { Remove(); }

Expected<void, int> TemporaryFile::Close() { return file_.CloseChecked(); }

Expected<void, int> TemporaryFile::Commit() {
  // Closing comes first so that a failed write-back leaves the target untouched. On either failure
  // path_ stays set, and the destructor unlinks the temporary file.
  if (Expected<void, int> closed = Close(); !closed) return closed;
  if (std::rename(path_.c_str(), target_.c_str()) != 0) return Error(errno);
  // The file now bears the target's name, so Remove has nothing left to unlink.
  path_.clear();
  return {};
}

void TemporaryFile::Remove() {
  file_.Close();
  // A file already gone leaves nothing to remove.
  if (!path_.empty()) static_cast<void>(unlink(std::exchange(path_, {}).c_str()));
}

}  // namespace locate_score
