// CSV of files scored one by one (RFC 4180): a header, a row a file, CRLF
// line ends, a field quoted when it holds a comma, a quote or a line end, a
// file's name escaped as the text table writes it, and a name that a
// spreadsheet would run as a formula made plain text; after a row's columns,
// one a faulty implementation saying whether the row exposes it.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "score/reports/report_formats.h"
#include "score/reports/rows.h"

namespace locate_score {

namespace {

std::string Field(std::string_view text, bool names);

}  // namespace

void WriteCsvRows(std::ostream& out, std::span<const FileResults> files, ReportStyle /*style*/) {
  const auto writeRow = [&out](const auto& cells, const auto& exposures) {
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i == 0 ? "" : ",") << Field(cells[i], HoldsNames(i));
    for (const std::string& cell : exposures) out << ',' << cell;
    out << "\r\n";
  };
  writeRow(kRowColumns, ExposureColumns());
  for (const FileResults& file : files) writeRow(RowCells(file), ExposureCells(file));
}

namespace {

// A field of names that starts as a formula does (=, +, -, @, a tab or a
// carriage return) gets a leading quote and is quoted, so that a spreadsheet
// shows it as text rather than running it.
std::string Field(std::string_view text, bool names) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  const bool formula = names && !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = formula ? "\"'" : "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

}  // namespace

}  // namespace locate_score
