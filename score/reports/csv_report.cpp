// CSV (RFC 4180) of a run, a row a case, or of files scored one by one, a row
// a file: a header, CRLF line ends, a field quoted when it holds a comma, a
// quote or a line end, names and inputs escaped as a case file writes them,
// and a name that a spreadsheet would run as a formula made plain text; after
// a file's columns, one a faulty implementation saying whether it exposes it.
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/report_formats.h"
#include "score/reports/rows.h"
#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

std::string Field(std::string_view text, bool names);
void AppendField(std::string& text, std::string_view field, bool names);
void AppendCaseHead(std::string& text);

// The cell a run adds that its mark says alone, by the mark's byte: ",WORD"
// for a run that exited with status 0 having written a position word, and
// ",none" for one that wrote nothing.
using MarkCells = std::array<std::string, 256>;
MarkCells MakeMarkCells();
void AppendCaseRows(std::string& text, const Results& results, const MarkCells& cells, std::size_t first,
                    std::size_t last);

constexpr std::size_t kRowsABlock = 4096;  // of the table of cases, made on one thread
constexpr std::size_t kMostBlocks = 16;    // made side by side

}  // namespace

// Written in blocks made side by side, as the text report's matrix is.
void WriteCsvReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  std::string head;
  AppendCaseHead(head);
  out << head;
  const MarkCells cells = MakeMarkCells();
  WriteBlocksSideBySide(out, results.cases.size(), kRowsABlock, kMostBlocks,
                        [&](std::string& text, std::size_t first, std::size_t last) {
                          AppendCaseRows(text, results, cells, first, last);
                        });
}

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
  std::string field;
  AppendField(field, text, names);
  return field;
}

// Field, added to the end of `text`.
void AppendField(std::string& text, std::string_view field, bool names) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  const bool formula = names && !field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos;
  if (!formula && field.find_first_of(",\"\r\n") == std::string_view::npos) {
    text += field;
    return;
  }
  text += formula ? "\"'" : "\"";
  for (const char c : field) c == '"' ? text += "\"\"" : text += c;
  text += '"';
}

// The columns of a case, then for each faulty implementation N "implN", how
// its run ended, and "implN_exposes".
constexpr std::array<std::string_view, 9> kCaseColumns = {"file",      "line",  "name",   "input", "expected",
                                                          "reference", "wrong", "scored", "region"};

void AppendCaseHead(std::string& text) {
  for (const std::string_view column : kCaseColumns) {
    if (!text.empty()) text += ',';
    text += column;
  }
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::string number = std::to_string(impl);
    text.append(",impl").append(number).append(",impl").append(number).append("_exposes");
  }
  text += "\r\n";
}

// The word for no output, expected or given.
constexpr std::string_view kNone = "none";

// Every byte is asked which position it marks, so that the marks are spelled
// in one place.
MarkCells MakeMarkCells() {
  MarkCells cells;
  for (std::size_t byte = 0; byte < cells.size(); ++byte) {
    const std::optional<Position> position = MarkedPosition(static_cast<char>(byte));
    if (position) cells[byte] = std::string(",").append(PositionWord(*position));
  }
  cells.at(static_cast<unsigned char>(kNoOutputMark)) = std::string(",").append(kNone);
  return cells;
}

void AppendEscaped(std::string& text, std::string_view bytes);
void AppendCaseRow(std::string& text, const Results& results, const MarkCells& cells, std::size_t index,
                   std::string_view fileField, Region region);

// The cases of a file follow one another: its field is made once for them.
void AppendCaseRows(std::string& text, const Results& results, const MarkCells& cells, std::size_t first,
                    std::size_t last) {
  const std::vector<Region> regions = RegionsOfCases(std::span(results.cases).subspan(first, last - first));
  const std::string* file = nullptr;
  std::string fileField;
  for (std::size_t i = first; i < last; ++i) {
    const std::string& name = results.cases[i].File();
    if (file == nullptr || name != *file) {
      file = &name;
      fileField.clear();
      AppendEscaped(fileField, name);
    }
    AppendCaseRow(text, results, cells, i, fileField, regions[i - first]);
  }
}

void AppendNumber(std::string& text, std::size_t number);
void AppendRun(std::string& text, const MarkCells& cells, const CaseRuns& runs, std::size_t impl);
constexpr std::string_view Truth(bool value) { return value ? "true" : "false"; }

void AppendCaseRow(std::string& text, const Results& results, const MarkCells& cells, std::size_t index,
                   std::string_view fileField, Region region) {
  const TestCase& testCase = results.cases[index];
  const CaseScore& row = results.score.cases[index];
  const CaseRuns& runs = results.runs[index];
  text += fileField;
  text += ',';
  AppendNumber(text, testCase.Line());
  std::string lineName;
  for (const std::string_view bytes : {testCase.NameIn(lineName), testCase.Input()}) {
    text += ',';
    AppendEscaped(text, bytes);
  }
  text += ',';
  text += testCase.Expected().empty() ? kNone : testCase.Expected();
  AppendRun(text, cells, runs, 0);
  for (const std::string_view cell : {Truth(row.verdict == CaseVerdict::Wrong),
                                      Truth(row.verdict != CaseVerdict::Unscored), RegionName(region)}) {
    text += ',';
    text += cell;
  }
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    AppendRun(text, cells, runs, impl);
    text += ',';
    text += Truth(row.exposes[impl]);
  }
  text += "\r\n";
}

// `bytes` as a case file writes them, as a field of names.
void AppendEscaped(std::string& text, std::string_view bytes) {
  if (WrittenAsItIs(bytes)) {
    AppendField(text, bytes, true);
    return;
  }
  AppendField(text, EscapeInput(bytes), true);
}

void AppendNumber(std::string& text, std::size_t number) {
  std::array<char, 24> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  text.append(digits.data(), end);
}

void AppendOutcome(std::string& text, const RunResult& run);

// A comma and how run `impl` ended, in one word: most runs wrote a position
// word or nothing, which their mark says alone.
void AppendRun(std::string& text, const MarkCells& cells, const CaseRuns& runs, std::size_t impl) {
  const char mark = runs.Mark(impl);
  if (mark != kSpelledOut) {
    text += cells[static_cast<unsigned char>(mark)];
    return;
  }
  text += ',';
  AppendOutcome(text, runs[impl]);
}

std::string_view AnswerWord(const RunResult& run);

// How a run ended, in one word: its answer where it exited with status 0,
// "exit N" for another status, else crash, time-out, over-cap or not-run.
void AppendOutcome(std::string& text, const RunResult& run) {
  switch (run.end) {
    case RunEnd::Exited:
      if (run.code == 0) {
        text += AnswerWord(run);
        return;
      }
      text += "exit ";
      AppendNumber(text, static_cast<std::size_t>(run.code));
      return;
    case RunEnd::Signalled: text += "crash"; return;
    case RunEnd::TimedOut: text += "time-out"; return;
    case RunEnd::OutputCapped: text += "over-cap"; return;
    case RunEnd::NotStarted: text += "not-run"; return;
  }
}

// A position word, "none" for no output, or "other" for output that is no
// position word.
std::string_view AnswerWord(const RunResult& run) {
  if (run.OutputLength() == 0) return kNone;
  for (const Position position : locate_point::kPositions) {
    if (run.droppedBytes == 0 && run.output == PositionWord(position)) return PositionWord(position);
  }
  return "other";
}

}  // namespace

}  // namespace locate_score
