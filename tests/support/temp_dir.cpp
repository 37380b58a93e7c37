// Folders are made by mkdtemp, so two tests never share one.
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Gives tests folders of their own and small helpers to read, write and list files. A TempDir
// makes its folder when constructed and removes the whole tree when destroyed, unlocking the
// folders first. The helpers do not throw for a missing path: ReadFile then gives empty text and
// NamesIn an empty list.
void OpenFolders(const std::string& root);

}  // namespace

std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

TempDir::TempDir() : path(TempRoot() + "/locate-test-XXXXXX") {
  // Replaces the X's within path itself, which from then on is the folder's real name.
  if (mkdtemp(path.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder " + path);
  }
}

TempDir::~TempDir() {
  OpenFolders(path);
  std::error_code ignored;
  // The overload taking an error code reports a failed removal there instead of throwing from the
  // destructor.
  std::filesystem::remove_all(path, ignored);
}

std::string TempDir::operator/(const std::string& name) const { return path + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (listing != nullptr) closedir(listing);
  // readdir promises no order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Gives the owner back every folder under `root`, links not followed, so
// that what a test locked can be listed and removed.
void OpenFolders(const std::string& root) {
  chmod(root.c_str(), 0700);
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    std::error_code unknown;
    // Runs before increment steps into this folder, so a locked one is open by the time it is
    // listed.
    if (!entry->is_symlink(unknown) && entry->is_directory(unknown)) chmod(entry->path().c_str(), 0700);
  }
}

}  // namespace
