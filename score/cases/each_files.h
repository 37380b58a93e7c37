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
  // The files found with the row that are no case files: those in its
  // folder and, on the first row of a folder given, those directly in it.
  std::vector<std::string> passedOver;
};

// The names a file found in a folder has when it is a case file: those of
// `--cases-named`, or with none given the default, `*.cases`, `*.txt` and a
// name without a dot, but for a name that starts with README or LICENSE in
// any case. Folders and the files given themselves are not matched.
struct CaseNames {
  std::vector<std::string> patterns;  // fnmatch(3) globs; empty for the default
};

// Whether a file named `name` (no folder) found in a folder is a case file.
[[nodiscard]] bool IsCaseName(const CaseNames& names, const std::string& name);

// The student a row stands for: the last part of its name, the folder given
// left out (a trailing slash aside), as a roster names them.
[[nodiscard]] std::string StudentOf(const std::string& name);

// The rows of the paths given, in order, a folder standing for what is in it
// in name order (not the names that start with a dot): a case file a row, a
// folder a row with the regular case files in it (its own folders are not
// looked in), and any other entry with a case file's name a row with the
// error that says what it is. What `names` does not take is passed over.
// A folder that cannot be listed is a row with the error "cannot read".
[[nodiscard]] std::vector<EachEntry> EachEntries(std::span<const std::string> given, const CaseNames& names);

// Every case file the rows of `given` read, in their order: what a report
// must not write over.
[[nodiscard]] std::vector<std::string> EachCaseFiles(std::span<const std::string> given, const CaseNames& names);

}  // namespace locate_score

#endif  // SCORE_CASES_EACH_FILES_H
