// The cells of a row of --each.
#include "score/reports/rows.h"

#include <algorithm>
#include <optional>

#include "score/cases/case_file.h"
#include "score/cases/each_files.h"
#include "score/reports/wording.h"
#include "score/scoring/class_figures.h"

namespace locate_score {

// Turns one file's results into the text cells of its --each row. The nine values are placed by
// position, so their order must stay that of kRowColumns. A file with an error returns early,
// before its score is read. The exposure cells are built apart, by asking RowExposes about each
// implementation in the order that ExposureColumns() names them.
std::array<std::string, kRowColumns.size()> RowCells(const FileResults& file) {
  const std::string student = EscapeInput(StudentOf(file.file));
  if (!file.error.empty()) {
    const std::size_t more = file.moreErrors.size();
    const std::string error = more == 0 ? file.error : file.error + " (and " + std::to_string(more) + " more)";
    // The figures stay empty rather than "0", so an unscored file does not look like one without
    // cases.
    return {EscapeInput(file.file), student, "", "", "", "", "", "", error};
  }
  const Score& score = file.results.score;
  std::string surviving;
  for (const int impl : Surviving(score)) {
    // The blank goes before each number but the first: 3 and 7 give "3 7".
    if (!surviving.empty()) surviving += ' ';
    surviving += std::to_string(impl);
  }
  return {EscapeInput(file.file),
          student,
          std::to_string(score.cases.size()),
          std::to_string(ValidCount(score)),
          std::to_string(score.wrongCount),
          std::to_string(score.exposedCount),
          surviving,
          std::to_string(file.results.analysis.smallestSet.size()),
          IncompleteWords(score)};
}

std::string ColumnHeading(std::size_t column) {
  // at() throws std::out_of_range for a column past the last.
  std::string heading = kRowColumns.at(column);
  std::replace(heading.begin(), heading.end(), '_', ' ');
  return heading;
}

std::array<std::string, FaultyCount> ExposureColumns() {
  std::array<std::string, FaultyCount> columns;
  for (int impl = 1; impl < ImplCount; ++impl) {
    // Implementation 1 goes to index 0, since the reference, implementation 0, has no column.
    columns[static_cast<std::size_t>(impl - 1)] = "exposes_" + std::to_string(impl);
  }
  return columns;
}

std::array<std::string, FaultyCount> ExposureCells(const FileResults& file) {
  std::array<std::string, FaultyCount> cells;
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::optional<bool> exposes = RowExposes(file, impl);
    if (exposes) cells[static_cast<std::size_t>(impl - 1)].push_back(*exposes ? '1' : '0');
  }
  return cells;
}

}  // namespace locate_score
