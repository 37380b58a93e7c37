// Looking formats up by the word --format takes.
#include "score/reports/report_formats.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace locate_score {

namespace {

// The names of the `chosen` formats: "a, b or c".
std::string NameList(std::span<const ReportFormat> formats, bool (*chosen)(const ReportFormat&));

}  // namespace

// The match is exact, case included. The result points at the entry in kReportFormats itself, and
// is null for an unknown word, which callers must test.
const ReportFormat* FindFormat(std::string_view word) {
  for (const ReportFormat& format : kReportFormats) {
    if (format.name == word) return &format;
  }
  return nullptr;
}

std::string FormatNames() { return NameList(kReportFormats, [](const ReportFormat&) { return true; }); }

std::string EachFormatNames() {
  // A format without a writeEach cannot write an --each run, so it is left out.
  return NameList(kReportFormats, [](const ReportFormat& format) { return format.writeEach != nullptr; });
}

namespace {

std::string NameList(std::span<const ReportFormat> formats, bool (*chosen)(const ReportFormat&)) {
  // Names are gathered first because the separator depends on which one is last. Testing i == 0
  // first gives a sole name no " or "; two names give "a or b", and none an empty string.
  std::vector<std::string_view> names;
  for (const ReportFormat& format : formats) {
    if (chosen(format)) names.push_back(format.name);
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    list += names[i];
  }
  return list;
}

}  // namespace

}  // namespace locate_score
