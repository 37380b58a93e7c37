// The reports of one run, prepared and written.
#include "score/workflows/report_set.h"

#include <ostream>

#include "score/scoring/results.h"

namespace locate_score {

std::vector<ReportFile> ReportFiles(const Plan& plan) {
  std::vector<ReportFile> files;
  for (const ReportRequest& report : plan.reports) files.emplace_back(report.path);
  return files;
}

bool PrepareReports(std::span<ReportFile> files, std::ostream& err) {
  for (ReportFile& file : files) {
    if (const Expected<void> prepared = file.Prepare(); !prepared) {
      err << "locate-score: " << prepared.error() << '\n';
      return false;
    }
  }
  return true;
}

bool WriteReports(const Plan& plan, std::span<ReportFile> files, const RunReport& report, Console& console) {
  bool written = true;
  bool summaryOnOutput = false;
  bool anyOnOutput = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ReportRequest& request = plan.reports[i];
    const bool onOutput = files[i].OnStandardOutput();
    summaryOnOutput = summaryOnOutput || (onOutput && !plan.shard && request.format->showsSummary);
    anyOnOutput = anyOnOutput || onOutput;
    const ReportStyle style{onOutput && !request.path && console.terminal.colour, plan.verbose};
    const Expected<void> wrote = files[i].Write(
        console.out, [&](std::ostream& stream) { report.write(stream, *request.format, style); });
    if (!wrote) {
      console.err << "locate-score: " << wrote.error() << '\n';
      written = false;
    }
  }
  if (!summaryOnOutput) (anyOnOutput ? console.err : console.out) << report.summary << '\n';
  return written;
}

void WriteCaseErrors(const Plan& plan, std::span<ReportFile> files, const std::vector<CaseError>& errors,
                     Console& console) {
  Results results;
  results.errors = errors;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ReportFormat& format = *plan.reports[i].format;
    if (plan.shard || !format.annotatesCaseErrors) continue;
    Expected<void> wrote = files[i].Prepare();
    if (wrote) wrote = files[i].Write(console.out, [&](std::ostream& stream) { format.write(stream, results, {}); });
    if (!wrote) console.err << "locate-score: " << wrote.error() << '\n';
  }
}

}  // namespace locate_score
