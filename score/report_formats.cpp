// Looking formats up by the word --format takes.
#include "score/report_formats.h"

#include <cstddef>
#include <iterator>

namespace locate_score {

// Looks up formats in kReportFormats by exact word and lists their names; a found pointer refers
// to the table's own entry.
const ReportFormat* FindFormat(std::string_view word) {
  for (const ReportFormat& format : kReportFormats) {
    if (format.name == word) return &format;
  }
  return nullptr;
}

std::string FormatNames() {
  std::string names;
  const std::size_t count = std::size(kReportFormats);
  for (std::size_t i = 0; i < count; ++i) {
    // Three names a, b, c give "a, b or c".
    names += i == 0 ? "" : i + 1 == count ? " or " : ", ";
    names += kReportFormats[i].name;
  }
  return names;
}

}  // namespace locate_score
