// The parts of a run put back together and reported as the whole.
#include "score/workflows/merge.h"

#include <ostream>
#include <string>
#include <vector>

#include "score/parts/merge.h"
#include "score/reports/wording.h"
#include "score/scoring/each.h"
#include "score/scoring/scoring.h"
#include "score/workflows/report_set.h"
#include "score/workflows/score_run.h"

namespace locate_score {

// Reads the parts named in the plan's files, joins them and writes the reports as for an undivided
// run. Reports that would overwrite a part are refused before any part is read. The parts decide
// whether rows or one result are written, and the exit status comes from the merged verdicts
// unless a step fails.
ExitStatus Merge(Plan& plan, Console& console) {
  std::vector<ReportFile> files = ReportFiles(plan);
  if (const Expected<void> apart = CheckReportsApart(files, plan.files, "part"); !apart) {
    return UsageError(console.err, apart.error());
  }
  const Expected<MergedRun> read = MergeParts(plan.files, plan.minExposed, ShownByReports(plan));
  if (!read) {
    console.err << "locate-score: merge: " << read.error() << '\n';
    return ExitStatus::Error;
  }
  const MergedRun& merged = *read;
  // Only the parts tell whether the run was --each, so formats are fitted after reading them: one
  // with no row writer is refused for an --each run.
  if (const Expected<void> fitted = FitReports(plan, merged.each); !fitted) {
    return UsageError(console.err, fitted.error());
  }
  if (merged.each && merged.files.empty()) SayNoCaseFile(console.err);
  if (!merged.each && merged.results.cases.empty()) SayNoCase(console.err);
  // Comes after the usage checks, since preparing a FIFO waits for its reader.
  if (!PrepareReports(files, console.err)) return ExitStatus::Error;
  if (merged.each) {
    const RunReport report{[&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
                             format.writeEach(to, merged.files, style);
                           },
                           EachSummaryLine(merged.files)};
    return WriteReports(plan, files, report, console) ? WorstStatus(merged.files) : ExitStatus::Error;
  }
  const RunReport report{[&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
                           format.write(to, merged.results, style);
                         },
                         SummaryLine(merged.results.score)};
  if (!WriteReports(plan, files, report, console)) return ExitStatus::Error;
  return merged.results.status;
}

}  // namespace locate_score
