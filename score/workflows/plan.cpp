// The reports a plan writes, fitted to the kind of run.
#include "score/workflows/plan.h"

#include <ostream>

namespace locate_score {

Expected<void> FitReports(Plan& plan, bool each) {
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

ResultsShown ShownByReports(const Plan& plan) {
  ResultsShown shown{.analyses = false, .regions = false};
  if (plan.shard) return shown;
  const auto shows = [&](ShownWhen when) {
    return when == ShownWhen::Always || (when == ShownWhen::WithAnalyses && plan.verbose && !plan.each);
  };
  for (const ReportRequest& report : plan.reports) {
    shown.analyses = shown.analyses || plan.each || shows(report.format->showsAnalyses);
    shown.regions = shown.regions || shows(report.format->showsMap);
  }
  return shown;
}

bool RunsProbes(const Plan& plan) {
  return !plan.program || plan.shard || plan.probes || ShownByReports(plan).regions;
}

ExitStatus UsageError(std::ostream& err, const std::string& what) {
  err << "locate-score: " << what << "\nTry 'locate-score --help' for more information.\n";
  return ExitStatus::Error;
}

}  // namespace locate_score
