// The reports of one run, prepared and written.
#include "score/workflows/report_set.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "score/scoring/results.h"

namespace locate_score {

namespace {

// Says each of `failures` on `err`, a line each.
void SayFailures(std::span<const std::string> failures, std::ostream& err);

}  // namespace

// Carries a plan's reports from destinations to written files. The list made here keeps the order
// of the plan's reports, and WriteReports relies on it, pairing the two by index. PrepareReports
// must succeed before WriteReports, because it settles how each destination is written.
// WriteCaseErrors instead prepares the few files it picks itself.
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
  bool summaryOnOutput = false;
  bool anyOnOutput = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool onOutput = files[i].OnStandardOutput();
    // A report on standard output that already shows the summary makes the separate line needless;
    // a shard's part never counts as showing it.
    summaryOnOutput = summaryOnOutput || (onOutput && !plan.shard && plan.reports[i].format->showsSummary);
    anyOnOutput = anyOnOutput || onOutput;
  }
  const std::vector<std::string> failures =
      WriteReportFiles(files, console.out, [&](std::size_t i, std::ostream& stream) {
        const ReportRequest& request = plan.reports[i];
        // A path that turns out to be standard output goes to that stream too, but without colour.
        const ReportStyle style{files[i].OnStandardOutput() && !request.path && console.terminal.colour,
                                plan.verbose, plan.jsonSchema};
        report.write(stream, *request.format, style);
      });
  SayFailures(failures, console.err);
  // With a report on standard output that lacks the summary, the line goes to standard error,
  // keeping the report's text unmixed; with every report in a file, it goes to standard output. It
  // is printed even after a failed write.
  if (!summaryOnOutput) (anyOnOutput ? console.err : console.out) << report.summary << '\n';
  return failures.empty();
}

// The annotating reports are taken out of `files`, which the run is done with.
void WriteCaseErrors(const Plan& plan, std::span<ReportFile> files, const std::vector<CaseError>& errors,
                     Console& console) {
  Results results;
  results.errors = errors;
  std::vector<ReportFile> annotating;
  // Runs parallel to `annotating`, whose indices differ from the plan's: if only the third report
  // annotates, it becomes index 0 in both.
  std::vector<const ReportFormat*> formats;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ReportFormat& format = *plan.reports[i].format;
    if (plan.shard || !format.annotatesCaseErrors) continue;
    annotating.push_back(std::move(files[i]));
    formats.push_back(&format);
  }
  if (!PrepareReports(annotating, console.err)) return;
  SayFailures(WriteReportFiles(annotating, console.out,
                               [&](std::size_t i, std::ostream& stream) { formats[i]->write(stream, results, {}); }),
              console.err);
}

namespace {

void SayFailures(std::span<const std::string> failures, std::ostream& err) {
  for (const std::string& failure : failures) err << "locate-score: " << failure << '\n';
}

}  // namespace

}  // namespace locate_score
