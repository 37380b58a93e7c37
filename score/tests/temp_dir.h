// A directory of a test's own for the files it writes, and the files read and
// written whole.
#ifndef SCORE_TESTS_TEMP_DIR_H
#define SCORE_TESTS_TEMP_DIR_H

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace locate_score {

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in `dir`, but "." and "..", sorted.
inline std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (listing != nullptr) closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// A temporary directory, removed with the files in it.
struct TempDir {
  std::string path;
  TempDir() {
    char dirTemplate[] = "/tmp/locate-score-reports-XXXXXX";
    path = mkdtemp(dirTemplate);
  }
  ~TempDir() {
    for (const std::string& name : NamesIn(path)) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  [[nodiscard]] std::string operator/(const std::string& name) const { return path + "/" + name; }
};

}  // namespace locate_score

#endif  // SCORE_TESTS_TEMP_DIR_H
