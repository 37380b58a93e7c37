// The report formats locate-score writes: one row a format, each with its
// writer, all writers over the same results.
#ifndef SCORE_REPORTS_REPORT_FORMATS_H
#define SCORE_REPORTS_REPORT_FORMATS_H

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "score/scoring/each.h"
#include "score/scoring/results.h"

namespace locate_score {

// The forms of the json format's document, by its "schemaVersion": Full with
// every run an object, Compact (the default) with a case's runs as marks.
enum class JsonSchema : std::uint8_t { Full = 1, Compact = 2 };

// How a report is written where it goes.
struct ReportStyle {
  bool colour = false;    // ANSI colours, for a terminal
  bool analyses = false;  // the analyses after the text report's matrix (-v)
  JsonSchema jsonSchema = JsonSchema::Compact;  // of the json format's document (--json-schema)
};

// The summary line; each wrong case with its name, place, expected answer and
// what the reference did; the implementations no case exposes; one line of
// the matrix per case, a mark under each implementation 1 to 13; while one
// survives, a line naming -v and the suggest command for the case files;
// then, with `style.analyses`, the analyses.
void WriteTextReport(std::ostream& out, const Results& results, ReportStyle style);

// This program's own JSON document in the form `style.jsonSchema` names (see
// locate-score(1)).
void WriteJsonReport(std::ostream& out, const Results& results, ReportStyle style);

// An autograder's results.json: a one-point test per faulty implementation,
// passed when a valid case exposes it, and a zero-point test of the wrong
// cases; for errors of the case files, a score of 0 with the errors as its
// output.
void WriteGradescopeReport(std::ostream& out, const Results& results, ReportStyle style);

// With --each: a table of a row a file, aligned for people, and after the
// summary line the class block.
void WriteTextRows(std::ostream& out, std::span<const FileResults> files, ReportStyle style);

// RFC 4180 CSV, a header and a row a case: its file, line, name, input,
// expected answer, the reference's answer, whether it is wrong and scored,
// its region, then each faulty implementation's outcome and whether the case
// exposes it.
void WriteCsvReport(std::ostream& out, const Results& results, ReportStyle style);

// With --each: RFC 4180 CSV, a header and a row a file, a column an
// implementation after the row's own.
void WriteCsvRows(std::ostream& out, std::span<const FileResults> files, ReportStyle style);

// With --each: the rows, and beside them each file's JSON document; then the
// class as a whole.
void WriteJsonRows(std::ostream& out, std::span<const FileResults> files, ReportStyle style);

// With --each: the rows as a table and the class block in Markdown, for a
// course page, as many rows as keep it within the summary's size limit.
void WriteMarkdownRows(std::ostream& out, std::span<const FileResults> files, ReportStyle style);

// A mutation testing report (report schemaVersion "2", the schema package's
// major version 3): one mutant per faulty implementation, placed at the check
// it switches off in the locator's source, and the case files as test files.
void WriteMutationReport(std::ostream& out, const Results& results, ReportStyle style);

// The summary, the wrong cases, the matrix and the analyses in Markdown, for
// a CI job summary.
void WriteMarkdownReport(std::ostream& out, const Results& results, ReportStyle style);

// TAP version 13, which TAP 14 readers take too: one test point per case,
// "not ok" for a wrong case, then one per implementation 1 to 13, "not ok"
// when it survives (with a TODO directive where the run still succeeds); the
// summary and the analyses as comments.
void WriteTapReport(std::ostream& out, const Results& results, ReportStyle style);

// JUnit XML: a test suite per case file, a test case per case, and a suite of
// the implementations, each failing when it survives (skipped where the run
// still succeeds); for errors of the case files, a suite per file with a
// failing test per error.
void WriteJunitReport(std::ostream& out, const Results& results, ReportStyle style);

// GitHub Actions workflow commands: an error for each wrong case and each
// malformed line in file and line order, a warning for each surviving
// implementation, and a closing notice with the summary.
void WriteGithubReport(std::ostream& out, const Results& results, ReportStyle style);

// One self-contained HTML page: the report viewer's script and the mutation
// report, drawn offline. Needs a build with the viewer (HasReportViewer()).
void WriteHtmlReport(std::ostream& out, const Results& results, ReportStyle style);

// One SVG drawing of where the cases fall: the rectangle's corners, edges and
// inside, the eight zones around it and the refused inputs, each region with
// its count of cases, shaded by what they expose, and tagged with the
// survivors a case there would expose.
void WriteMapReport(std::ostream& out, const Results& results, ReportStyle style);

// With --each: one self-contained HTML page of the class, readable offline
// and without any script: its figures, a row a file against implementations
// 1 to 13, the map of the regions its files test and the spread of scores.
void WriteHtmlRows(std::ostream& out, std::span<const FileResults> files, ReportStyle style);

// Whether this build carries the report viewer that --format html embeds.
[[nodiscard]] bool HasReportViewer();

// When a report shows a part of the results that only some reports show:
// never, only in the report of one run with -v, or always.
enum class ShownWhen : std::uint8_t { Never, WithAnalyses, Always };

struct ReportFormat {
  std::string_view name;     // the word --format takes
  std::string_view purpose;  // one line for the usage text
  // The report of one run; nullptr for a format only --each writes.
  void (*write)(std::ostream& out, const Results& results, ReportStyle style) = nullptr;
  // The report of a row a file (--each); nullptr for a format it does not write.
  void (*writeEach)(std::ostream& out, std::span<const FileResults> files, ReportStyle style) = nullptr;
  // The report starts with the summary line, which then goes nowhere else.
  bool showsSummary = false;
  // Written also when malformed lines or unreadable files stop the run, each
  // error told (Results::errors) so that a reader finds the report and why
  // nothing ran.
  bool annotatesCaseErrors = false;
  // Drawn by the report viewer, which a build may be without.
  bool needsViewer = false;
  // The map of regions, which needs the probes run.
  ShownWhen showsMap = ShownWhen::Never;
  // The analyses of the cases, in the report of one run; a row a file
  // (--each) counts its smallest set whatever the format.
  ShownWhen showsAnalyses = ShownWhen::Never;
};

// Every format, the default first, in the order the usage text lists them.
inline constexpr ReportFormat kReportFormats[] = {
    {.name = "text",
     .purpose = "summary, wrong cases and matrix, for people (the default)",
     .write = WriteTextReport,
     .writeEach = WriteTextRows,
     .showsSummary = true,
     .showsMap = ShownWhen::WithAnalyses,
     .showsAnalyses = ShownWhen::WithAnalyses},
    {.name = "json",
     .purpose = "this program's own JSON document",
     .write = WriteJsonReport,
     .writeEach = WriteJsonRows,
     .showsMap = ShownWhen::Always,
     .showsAnalyses = ShownWhen::Always},
    {.name = "mutation-report",
     .purpose = "the mutation testing report, a mutant a faulty implementation",
     .write = WriteMutationReport},
    {.name = "markdown",
     .purpose = "summary and matrix as tables, for a CI job summary; with --each the rows and the class",
     .write = WriteMarkdownReport,
     .writeEach = WriteMarkdownRows,
     .showsMap = ShownWhen::Always,
     .showsAnalyses = ShownWhen::Always},
    {.name = "tap",
     .purpose = "TAP version 13, a test point a case and one an implementation",
     .write = WriteTapReport,
     .showsAnalyses = ShownWhen::Always},
    {.name = "junit",
     .purpose = "JUnit XML, for the test reports of CI systems",
     .write = WriteJunitReport,
     .annotatesCaseErrors = true},
    {.name = "github",
     .purpose = "GitHub Actions workflow commands, annotating wrong cases",
     .write = WriteGithubReport,
     .annotatesCaseErrors = true},
    {.name = "html",
     .purpose = "one page drawn by the report viewer, readable offline; with --each the class page",
     .write = WriteHtmlReport,
     .writeEach = WriteHtmlRows,
     .needsViewer = true,
     .showsMap = ShownWhen::Always},
    {.name = "map",
     .purpose = "one SVG drawing of where the cases fall and what would expose survivors",
     .write = WriteMapReport,
     .showsMap = ShownWhen::Always},
    {.name = "csv",
     .purpose = "a CSV row a case, or with --each a row a file",
     .write = WriteCsvReport,
     .writeEach = WriteCsvRows},
    {.name = "gradescope",
     .purpose = "an autograder's results.json, a point a faulty implementation",
     .write = WriteGradescopeReport,
     .annotatesCaseErrors = true},
};

// The format `word` names, or nullptr for a word that names none.
[[nodiscard]] const ReportFormat* FindFormat(std::string_view word);

// The names of every format as a list: "text, json, ... or tap".
[[nodiscard]] std::string FormatNames();

// The names of the formats --each writes, as a list.
[[nodiscard]] std::string EachFormatNames();

}  // namespace locate_score

#endif  // SCORE_REPORTS_REPORT_FORMATS_H
