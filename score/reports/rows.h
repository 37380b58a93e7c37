// The cells of a row of --each, which every format of rows shares.
#ifndef SCORE_REPORTS_ROWS_H
#define SCORE_REPORTS_ROWS_H

#include <array>
#include <cstddef>
#include <string>

#include "score/scoring/each.h"
#include "score/scoring/scoring.h"

namespace locate_score {

// The columns of a row, as the CSV header names them.
inline constexpr std::array<const char*, 9> kRowColumns = {
    "file", "student", "cases", "valid", "wrong", "exposed", "surviving", "smallest_set", "error"};

// The column of the student's name, which the file's name already ends with.
inline constexpr std::size_t kStudentColumn = 1;

// The text and Markdown tables' column names: the CSV header's, in words.
[[nodiscard]] std::string ColumnHeading(std::size_t column);

// Whether `column` holds a count, aligned to the right in the tables.
constexpr bool IsCountColumn(std::size_t column) { return column >= 2 && column <= 5; }

// Whether `column` holds text that a file's name or lines bring in (the
// file, the student and the error), rather than figures the program writes
// itself.
constexpr bool HoldsNames(std::size_t column) { return column <= kStudentColumn || column + 1 == kRowColumns.size(); }

// A file's row as text: its name and its student's escaped as a case file
// writes them (as the error already is), so that no name moves a terminal's
// cursor; the counts, the surviving implementations separated by blanks, the
// size of the smallest set, and in the error column what an incomplete score
// lacks; a file with an error has only its names and its first error, with
// the count of its others.
[[nodiscard]] std::array<std::string, kRowColumns.size()> RowCells(const FileResults& file);

// The CSV's columns after a row's, one a faulty implementation 1 to 13.
[[nodiscard]] std::array<std::string, FaultyCount> ExposureColumns();

// A row's cells under ExposureColumns(): "1" where it exposes the
// implementation, "0" where it does not, empty where that is undecided or
// the row is not scored.
[[nodiscard]] std::array<std::string, FaultyCount> ExposureCells(const FileResults& file);

}  // namespace locate_score

#endif  // SCORE_REPORTS_ROWS_H
