// What the tests of the built locate-score share: running it, reading the
// files it writes, and a directory of their own for them.
#ifndef SCORE_TESTS_SCORE_RUN_H
#define SCORE_TESTS_SCORE_RUN_H

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

namespace locate_score {

inline const std::string kAllThirteen = std::string(EXAMPLES_DIR) + "/all-thirteen.cases";
inline const std::string kCareless = std::string(EXAMPLES_DIR) + "/careless.cases";

// Runs locate-score with `args`, `input` on standard input and nothing in its
// environment but `environment`; neither output stream is a terminal.
inline Outcome RunScore(const std::vector<std::string>& args, const std::string& input = "",
                        std::vector<std::string> environment = {}) {
  return RunProcess(LOCATE_SCORE_PATH, args, input, {.environment = std::move(environment)});
}

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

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

#endif  // SCORE_TESTS_SCORE_RUN_H
