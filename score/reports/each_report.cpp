// The reports of files scored one by one (--each): the text table and the
// JSON rows, each with the class as a whole.
#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "score/cases/case_file.h"
#include "score/cases/each_files.h"
#include "score/reports/class_words.h"
#include "score/reports/json_report.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/rows.h"
#include "score/reports/wording.h"
#include "score/scoring/class_figures.h"
#include "score/util/utf8.h"

namespace locate_score {

namespace {

void WriteTextClass(std::ostream& out, const ClassFigures& figures);
void WriteJsonClass(JsonStream& json, const ClassFigures& figures);
void WriteClassImplementation(JsonStream& json, const ClassFigures& figures, int impl);
void WriteClassRegion(JsonStream& json, const ClassRegion& row);
void WritePassedOver(std::ostream& out, std::span<const FileResults> files);

}  // namespace

void WriteTextRows(std::ostream& out, std::span<const FileResults> files, ReportStyle /*style*/) {
  // Names may hold any UTF-8 character: the columns are as wide as their
  // characters, not their bytes. The student's column is left out: each
  // file's name ends with it.
  std::vector<std::array<std::string, kRowColumns.size()>> rows;
  rows.reserve(files.size() + 1);
  rows.emplace_back();
  for (std::size_t column = 0; column < kRowColumns.size(); ++column) rows[0][column] = ColumnHeading(column);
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
      line += IsCountColumn(column) ? padding + row[column] : row[column] + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
  WritePassedOver(out, files);
  out << '\n' << EachSummaryLine(files) << '\n';
  WriteTextClass(out, ClassFiguresOf(files));
}

// Written a member at a time, each file's report among them: memory stays
// that of the buffer, whatever the count of files and cases.
void WriteJsonRows(std::ostream& out, std::span<const FileResults> files, ReportStyle style) {
  JsonStream json(out);
  json.Begin('{');
  WriteJsonHeading(json, style.jsonSchema);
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
      WriteJsonReportValue(json, file.results, style.jsonSchema);
    } else {
      json.Value(nullptr);
    }
  }
  json.End();
  json.Key("class");
  WriteJsonClass(json, ClassFiguresOf(files));
  json.End();
}

namespace {

// After a blank line, the class block; nothing when no row is scored.
void WriteTextClass(std::ostream& out, const ClassFigures& figures) {
  if (figures.scored == 0) return;
  const ClassWords words = ClassWordsOf(figures);
  out << '\n' << words.title << '\n';
  for (const std::string& line : words.implementations) out << "  " << line << '\n';
  out << words.untested << '\n' << words.spread << '\n';
}

void WriteJsonClass(JsonStream& json, const ClassFigures& figures) {
  json.Begin('{');
  json.Member("files", figures.files);
  json.Member("scored", figures.scored);
  json.Member("notScored", figures.notScored);
  json.Member("withWrongCases", figures.withWrongCases);
  json.Key("implementations");
  json.Begin('[');
  for (int impl = 1; impl < ImplCount; ++impl) WriteClassImplementation(json, figures, impl);
  json.End();
  json.Key("regions");
  json.Begin('[');
  for (const ClassRegion& row : figures.regions) WriteClassRegion(json, row);
  json.End();
  json.Key("byExposed");
  json.Begin('[');
  for (const std::size_t count : figures.byExposed) json.Number(count);
  json.End();
  json.End();
}

void WriteClassImplementation(JsonStream& json, const ClassFigures& figures, int impl) {
  const ClassImplementation& counts = figures.implementations[ImplIndex(impl)];
  json.Begin('{');
  json.Member("number", impl);
  json.Member("check", CheckName(impl));
  json.Member("exposing", counts.exposing);
  json.Member("undecided", counts.undecided);
  json.End();
}

void WriteClassRegion(JsonStream& json, const ClassRegion& row) {
  json.Begin('{');
  json.Member("name", RegionName(row.region));
  json.Member("testing", row.testing);
  json.Member("exposing", row.exposing);
  json.End();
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
