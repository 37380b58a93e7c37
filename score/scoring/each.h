// Case files scored one by one (--each): a result a file, and the cells of
// its row that every format of rows shares.
#ifndef SCORE_SCORING_EACH_H
#define SCORE_SCORING_EACH_H

#include <array>
#include <span>
#include <string>
#include <vector>

#include "score/scoring/results.h"

namespace locate_score {

// One case file scored on its own.
struct FileResults {
  std::string file;   // as given on the command line
  std::string error;  // the file's first error, as Describe words it; empty when it ran
  Results results;    // of its cases; empty when it has an error
  int status = 0;     // the exit status of the file alone
};

// The files --each scores: the paths given, a folder standing for the files
// in it (not those whose names start with a dot), in name order.
[[nodiscard]] std::vector<std::string> EachFilePaths(std::span<const std::string> given);

// The columns of a row, as the CSV header names them.
inline constexpr std::array<const char*, 8> kRowColumns = {
    "file", "cases", "valid", "wrong", "exposed", "surviving", "smallest_set", "error"};

// A file's row as text: the counts, the surviving implementations separated
// by blanks, the size of the smallest set, and in the error column what an
// incomplete score lacks; a file with an error has only its name and the error.
[[nodiscard]] std::array<std::string, kRowColumns.size()> RowCells(const FileResults& file);

// The exit status of a run of several files: the worst file's, a file that
// did not run (1) over a wrong case (3) over too few exposed (2).
[[nodiscard]] int WorstStatus(std::span<const FileResults> files);

}  // namespace locate_score

#endif  // SCORE_SCORING_EACH_H
