// The reports of files scored one by one (--each): the text table and the
// JSON rows.
#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "score/cases/case_file.h"
#include "score/cases/each_files.h"
#include "score/reports/json_report.h"
#include "score/reports/report_formats.h"
#include "score/reports/rows.h"
#include "score/reports/wording.h"
#include "score/util/utf8.h"

namespace locate_score {

namespace {

// Columns of counts, aligned to the right in the text table.
bool IsCount(std::size_t column) { return column >= 2 && column <= 5; }
// The text table's column names: the CSV header's, in words.
std::string Heading(std::size_t column);
void WritePassedOver(std::ostream& out, std::span<const FileResults> files);

}  // namespace

void WriteTextRows(std::ostream& out, std::span<const FileResults> files, ReportStyle /*style*/) {
  // Names may hold any UTF-8 character: the columns are as wide as their
  // characters, not their bytes. The student's column is left out: each
  // file's name ends with it.
  std::vector<std::array<std::string, kRowColumns.size()>> rows;
  rows.reserve(files.size() + 1);
  rows.emplace_back();
  for (std::size_t column = 0; column < kRowColumns.size(); ++column) rows[0][column] = Heading(column);
  for (const FileResults& file : files) rows.push_back(RowCells(file));
  for (auto& row : rows) row[kStudentColumn].clear();

  std::array<std::size_t, kRowColumns.size()> widths{};
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], Utf8Width(row[column]));
    }
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
      if (column == kStudentColumn) continue;
      const std::string padding(widths[column] - Utf8Width(row[column]), ' ');
      line += column == 0 ? "" : "  ";
      line += IsCount(column) ? padding + row[column] : row[column] + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
  WritePassedOver(out, files);
  out << '\n' << EachSummaryLine(files) << '\n';
}

// Written a member at a time, each file's report among them: memory stays
// that of the buffer, whatever the count of files and cases.
void WriteJsonRows(std::ostream& out, std::span<const FileResults> files, ReportStyle /*style*/) {
  JsonStream json(out);
  json.Begin('{');
  WriteJsonHeading(json);
  json.Key("files");
  json.Begin('[');
  for (const FileResults& file : files) {
    const Score& score = file.results.score;
    const bool ran = file.error.empty();
    const auto count = [&](PlainKey key, std::size_t n) {
      json.Key(key);
      if (ran) {
        json.Number(n);
      } else {
        json.Value(nullptr);
      }
    };
    json.Begin('{');
    json.Member("file", file.file);
    json.Member("student", StudentOf(file.file));
    count("cases", score.cases.size());
    count("valid", ValidCount(score));
    count("wrong", score.wrongCount);
    json.Key("exposed");
    json.Value(ran ? Json(score.exposedCount) : Json(nullptr));
    json.Key("surviving");
    json.Value(ran ? Json(Surviving(score)) : Json(nullptr));
    count("smallestSet", file.results.analysis.smallestSet.size());
    json.Key("error");
    json.Value(ran ? Json(nullptr) : Json(file.error));
    json.Key("errors");
    json.Begin('[');
    if (!ran) json.Value(file.error);
    for (const std::string& error : file.moreErrors) json.Value(error);
    json.End();
    json.Member("status", ExitCode(file.status));
    json.End();
  }
  json.End();
  json.Key("reports");
  json.Begin('[');
  for (const FileResults& file : files) {
    if (file.error.empty()) {
      WriteJsonReportValue(json, file.results);
    } else {
      json.Value(nullptr);
    }
  }
  json.End();
  json.End();
}

namespace {

std::string Heading(std::size_t column) {
  std::string heading = kRowColumns.at(column);
  std::replace(heading.begin(), heading.end(), '_', ' ');
  return heading;
}

// The files passed over as no case files, each on a line, escaped as the
// table's names are; nothing when there are none.
void WritePassedOver(std::ostream& out, std::span<const FileResults> files) {
  bool any = false;
  for (const FileResults& file : files) {
    for (const std::string& path : file.passedOver) {
      if (!any) out << "\nPassed over, not case files:\n";
      any = true;
      out << "  " << EscapeInput(path) << '\n';
    }
  }
}

}  // namespace

}  // namespace locate_score
