// The rows --each scores, found among the paths given.
#ifndef SCORE_CASES_EACH_FILES_H
#define SCORE_CASES_EACH_FILES_H

#include <span>
#include <string>
#include <vector>

#include "score/cases/case_file.h"

namespace locate_score {

// One row of --each: a file given, a regular file of a folder given, or a
// folder in a folder given, which stands for one student and whose files are
// scored together.
struct EachEntry {
  std::string name;                // the path given, or found in a folder given
  std::vector<std::string> files;  // the case files the row scores together, in name order
  Opening opening = Opening::Any;  // regular files only for what was found in a folder
  std::vector<CaseError> errors;   // what the listing found unreadable: the row is not scored
};

// The rows of the paths given, in order, a folder standing for what is in it
// in name order (not the names that start with a dot): a regular file a row,
// a folder a row with the regular files in it (its own folders are not
// looked in), and any other entry a row with the error that says what it is.
// A folder that cannot be listed is a row with the error "cannot read".
[[nodiscard]] std::vector<EachEntry> EachEntries(std::span<const std::string> given);

// Every case file the rows of `given` read, in their order: what a report
// must not write over.
[[nodiscard]] std::vector<std::string> EachCaseFiles(std::span<const std::string> given);

}  // namespace locate_score

#endif  // SCORE_CASES_EACH_FILES_H
