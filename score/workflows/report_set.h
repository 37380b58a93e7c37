// The reports of one run: each checked before any case runs, then all
// written from the same results, with the summary line where it is seen.
#ifndef SCORE_WORKFLOWS_REPORT_SET_H
#define SCORE_WORKFLOWS_REPORT_SET_H

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/report_formats.h"
#include "score/workflows/console.h"
#include "score/workflows/plan.h"
#include "score/workflows/report_files.h"

namespace locate_score {

// Writes one report on `out`, as `format` writes it.
using ReportWriter = std::function<void(std::ostream& out, const ReportFormat& format, ReportStyle style)>;

// The destination of each report of `plan`, in its order.
[[nodiscard]] std::vector<ReportFile> ReportFiles(const Plan& plan);

// Prepares every file, so that one that cannot be written stops the run
// before it starts; false, said on `err`, when one cannot.
[[nodiscard]] bool PrepareReports(std::span<ReportFile> files, std::ostream& err);

// What the reports of a run say: each written by `write`, and the run's
// summary line.
struct RunReport {
  ReportWriter write;
  std::string summary;
};

// Writes every report of `plan` into its file of `files`, colour only in the
// text report on a terminal; false when one could not be written whole, and
// then no file is replaced.
// Unless a report that shows the summary line is on standard output, the
// summary line still is (on standard error when another report is there), so
// that no run ends silent.
[[nodiscard]] bool WriteReports(const Plan& plan, std::span<ReportFile> files, const RunReport& report,
                                Console& console);

// Writes the reports that annotate malformed lines, for a run they stopped,
// all of them or, when one cannot be written, none.
void WriteCaseErrors(const Plan& plan, std::span<ReportFile> files, const std::vector<CaseError>& errors,
                     Console& console);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_REPORT_SET_H
