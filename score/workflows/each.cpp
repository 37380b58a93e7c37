// Each case file scored on its own, a row a file.
#include "score/workflows/each.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "score/cases/each_files.h"
#include "score/reports/wording.h"
#include "score/scoring/each.h"
#include "score/workflows/report_set.h"
#include "score/workflows/shard.h"

namespace locate_score {

Scored ScoreEach(const Plan& plan, Console& console) {
  std::vector<ReportFile> reports = ReportFiles(plan);
  const std::vector<EachEntry> entries = EachEntries(plan.files);
  std::vector<std::string> paths;
  std::vector<CaseFile> caseFiles;
  paths.reserve(entries.size());
  caseFiles.reserve(entries.size());
  for (const EachEntry& entry : entries) {
    paths.push_back(entry.name);
    CaseFile& read = caseFiles.emplace_back(ReadCaseFiles(entry.files, console.in, entry.opening));
    read.errors.insert(read.errors.begin(), entry.errors.begin(), entry.errors.end());
  }
  if (entries.empty()) console.err << "locate-score: no case file to score\n";
  const auto withCases = std::find_if(caseFiles.begin(), caseFiles.end(),
                                      [](const CaseFile& file) { return !file.cases.empty(); });
  const std::vector<TestCase> none;
  if (!ProgramRuns(plan, withCases == caseFiles.end() ? none : withCases->cases, console.err)) {
    return {ExitStatus::Error, "the program cannot run"};
  }
  if (!PrepareReports(reports, console.err)) return {ExitStatus::Error, "a report cannot be written"};

  const std::string fingerprint = plan.shard ? Fingerprint(paths, caseFiles) : "";
  const ItemRange range = plan.shard ? PartOf(caseFiles.size(), *plan.shard) : ItemRange{0, caseFiles.size()};
  std::vector<FileResults> files;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    FileResults& file = files.emplace_back(FileResults{paths[i], "", {}, ExitStatus::Error});
    if (!caseFiles[i].errors.empty()) {
      file.error = Describe(caseFiles[i].errors.front());
      file.status = NotScoredStatus(caseFiles[i].errors);
      continue;
    }
    file.results = ScoreCases(plan, std::move(caseFiles[i].cases), console);
    file.status = file.results.status;
  }
  const std::string summary = EachSummaryLine(files);
  if (!plan.shard) {
    const RunReport report{[&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
                             format.writeEach(to, files, style);
                           },
                           summary};
    if (!WriteReports(plan, reports, report, console)) return {ExitStatus::Error, "a report was not written"};
    return {WorstStatus(files), summary};
  }
  const PartOrigin origin = OriginOf(plan, caseFiles.size(), fingerprint);
  const RunReport report{
      [&](std::ostream& to, const ReportFormat&, ReportStyle) { WriteEachPart(to, files, origin); }, summary};
  return {WriteReports(plan, reports, report, console) ? ExitStatus::Success : ExitStatus::Error, summary};
}

}  // namespace locate_score
