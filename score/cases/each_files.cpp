// The case files --each scores.
#include "score/cases/each_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace locate_score {

std::vector<std::string> EachFilePaths(std::span<const std::string> given) {
  std::vector<std::string> paths;
  for (const std::string& path : given) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::string> inFolder;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with('.') && !entry.is_directory(error)) inFolder.push_back(entry.path().string());
    }
    std::sort(inFolder.begin(), inFolder.end());
    paths.insert(paths.end(), inFolder.begin(), inFolder.end());
  }
  return paths;
}

}  // namespace locate_score
