// Each case file scored on its own, a row a file.
#include "score/workflows/each.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <span>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "score/cases/each_files.h"
#include "score/reports/wording.h"
#include "score/scoring/each.h"
#include "score/scoring/results.h"
#include "score/workflows/report_set.h"
#include "score/workflows/shard.h"

namespace locate_score {

namespace {

// Scores each of `caseFiles` that has no error on its own, the runs of all
// of them made by one pool, so that the workers start once for the whole
// run; a file's time is its share of the runs', by its cases.
std::vector<FileResults> ScoreFiles(const Plan& plan, std::span<const std::string> paths,
                                    std::span<CaseFile> caseFiles, Console& console) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<TestCase> all;
  std::vector<std::size_t> counts;
  for (CaseFile& file : caseFiles) {
    counts.push_back(file.errors.empty() ? file.cases.size() : 0);
    if (!file.errors.empty()) continue;
    all.insert(all.end(), std::make_move_iterator(file.cases.begin()), std::make_move_iterator(file.cases.end()));
  }
  const Progress progress = console.progress && !all.empty() ? console.progress() : Progress();
  CaseAndProbeRuns made = RunCasesAndProbes(plan, all, progress);
  std::vector<CaseRuns>& runs = made.runs;
  const std::chrono::duration<double> runTime = std::chrono::steady_clock::now() - start;

  std::vector<FileResults> files;
  std::ptrdiff_t first = 0;
  for (std::size_t i = 0; i < caseFiles.size(); ++i) {
    FileResults& file = files.emplace_back(FileResults{paths[i], "", {}, ExitStatus::Error});
    if (!caseFiles[i].errors.empty()) {
      file.error = Describe(caseFiles[i].errors.front());
      file.status = NotScoredStatus(caseFiles[i].errors);
      continue;
    }
    const auto last = first + static_cast<std::ptrdiff_t>(counts[i]);
    file.results = Collect(std::vector(std::make_move_iterator(all.begin() + first),
                                       std::make_move_iterator(all.begin() + last)),
                           std::vector(std::make_move_iterator(runs.begin() + first),
                                       std::make_move_iterator(runs.begin() + last)),
                           plan.minExposed, made.probeExposes);
    file.results.elapsed =
        all.empty() ? runTime : runTime * static_cast<double>(counts[i]) / static_cast<double>(all.size());
    file.status = file.results.status;
    first = last;
  }
  return files;
}

}  // namespace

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
  std::vector<FileResults> files =
      ScoreFiles(plan, std::span(paths).subspan(range.begin, range.end - range.begin),
                 std::span(caseFiles).subspan(range.begin, range.end - range.begin), console);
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
