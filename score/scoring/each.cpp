// The rows of files scored one by one.
#include "score/scoring/each.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "score/reports/wording.h"

namespace locate_score {

namespace {

// Exit statuses from the best to the worst: as in one run, an incomplete
// score (4) outweighs a weak (2) or wrong (3) one, and a file that could not
// be scored (1) outweighs all.
constexpr int kStatusOrder[] = {0, 2, 3, 4, 1};

int Rank(int status) {
  return static_cast<int>(std::find(std::begin(kStatusOrder), std::end(kStatusOrder), status) -
                          std::begin(kStatusOrder));
}

}  // namespace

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

std::array<std::string, kRowColumns.size()> RowCells(const FileResults& file) {
  if (!file.error.empty()) return {file.file, "", "", "", "", "", "", file.error};
  const Score& score = file.results.score;
  std::string surviving;
  for (const int impl : Surviving(score)) {
    if (!surviving.empty()) surviving += ' ';
    surviving += std::to_string(impl);
  }
  return {file.file,
          std::to_string(score.cases.size()),
          std::to_string(score.cases.size() - score.wrongCount),
          std::to_string(score.wrongCount),
          std::to_string(score.exposedCount),
          surviving,
          std::to_string(file.results.analysis.smallestSet.size()),
          IncompleteWords(score)};
}

int WorstStatus(std::span<const FileResults> files) {
  int worst = 0;
  for (const FileResults& file : files) {
    if (Rank(file.status) > Rank(worst)) worst = file.status;
  }
  return worst;
}

}  // namespace locate_score
