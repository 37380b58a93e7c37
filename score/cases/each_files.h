// The case files --each scores, found among the paths given.
#ifndef SCORE_CASES_EACH_FILES_H
#define SCORE_CASES_EACH_FILES_H

#include <span>
#include <string>
#include <vector>

namespace locate_score {

// The files --each scores: the paths given, a folder standing for the files
// in it (not those whose names start with a dot), in name order.
[[nodiscard]] std::vector<std::string> EachFilePaths(std::span<const std::string> given);

}  // namespace locate_score

#endif  // SCORE_CASES_EACH_FILES_H
