// The cells of a row of --each.
#include "score/reports/rows.h"

#include "score/cases/case_file.h"
#include "score/cases/each_files.h"
#include "score/reports/wording.h"

namespace locate_score {

std::array<std::string, kRowColumns.size()> RowCells(const FileResults& file) {
  const std::string student = EscapeInput(StudentOf(file.file));
  if (!file.error.empty()) {
    const std::size_t more = file.moreErrors.size();
    const std::string error = more == 0 ? file.error : file.error + " (and " + std::to_string(more) + " more)";
    return {EscapeInput(file.file), student, "", "", "", "", "", "", error};
  }
  const Score& score = file.results.score;
  std::string surviving;
  for (const int impl : Surviving(score)) {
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

}  // namespace locate_score
