// The reports a plan writes, fitted to the kind of run.
#include "score/workflows/plan.h"

#include <algorithm>
#include <ostream>

namespace locate_score {

Expected<void> FitReports(Plan& plan, bool each) {
  if (each && plan.verbose) return Error("-v adds the analyses to the text report of one run, and --each has none");
  for (ReportRequest& report : plan.reports) {
    const std::string name(report.format->name);
    if (plan.shard) {
      if (report.formatGiven) {
        return Error("--shard writes a part of the run, not a report in " + name +
                     ": give --format to locate-score merge, which writes the reports");
      }
    } else if (each && report.format->writeEach == nullptr) {
      return Error("--each writes " + EachFormatNames() + ", not " + name);
    } else if (!each && report.format->write == nullptr) {
      return Error("--format " + name + " writes a row a file: give --each");
    }
  }
  return {};
}

bool RunsProbes(const Plan& plan) {
  if (!plan.program || plan.shard || plan.probes) return true;
  return std::any_of(plan.reports.begin(), plan.reports.end(), [&](const ReportRequest& report) {
    const MapShown shown = report.format->showsMap;
    return shown == MapShown::Always || (shown == MapShown::WithAnalyses && plan.verbose && !plan.each);
  });
}

ExitStatus UsageError(std::ostream& err, const std::string& what) {
  err << "locate-score: " << what << "\nTry 'locate-score --help' for more information.\n";
  return ExitStatus::Error;
}

}  // namespace locate_score
