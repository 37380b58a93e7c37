// The reports a plan writes, fitted to the kind of run.
#include "score/workflows/plan.h"

#include <algorithm>
#include <ostream>

namespace locate_score {

namespace {

bool Shows(const Plan& plan, ShownWhen when);
bool ReportsShowRegions(const Plan& plan);

}  // namespace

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

ResultsShown ShownByReports(const Plan& plan) {
  ResultsShown shown{.analyses = false, .regions = false};
  if (plan.shard) return shown;
  for (const ReportRequest& report : plan.reports) {
    shown.analyses = shown.analyses || plan.each || Shows(plan, report.format->showsAnalyses);
  }
  shown.regions = plan.each || ReportsShowRegions(plan);
  return shown;
}

bool RunsProbes(const Plan& plan) {
  return !plan.program || plan.shard || plan.probes || ReportsShowRegions(plan);
}

ExitStatus UsageError(std::ostream& err, const std::string& what) {
  err << "locate-score: " << what << "\nTry 'locate-score --help' for more information.\n";
  return ExitStatus::Error;
}

namespace {

// Whether a report that shows a thing `when` shows it in this plan.
bool Shows(const Plan& plan, ShownWhen when) {
  return when == ShownWhen::Always || (when == ShownWhen::WithAnalyses && plan.verbose && !plan.each);
}

// Whether some report of the plan draws or lists the map of regions.
bool ReportsShowRegions(const Plan& plan) {
  return std::ranges::any_of(plan.reports,
                             [&](const ReportRequest& report) { return Shows(plan, report.format->showsMap); });
}

}  // namespace

}  // namespace locate_score
