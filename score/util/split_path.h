// A path cut at its last slash, for files looked up or made in its folder.
#ifndef SCORE_UTIL_SPLIT_PATH_H
#define SCORE_UTIL_SPLIT_PATH_H

#include <cstddef>
#include <string>

namespace locate_score {

struct SplitPath {
  std::string folder;  // "." for a path without a slash
  std::string name;
};

[[nodiscard]] inline SplitPath Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace locate_score

#endif  // SCORE_UTIL_SPLIT_PATH_H
