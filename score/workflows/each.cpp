// Each case file scored on its own, a row a file.
#include "score/workflows/each.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <istream>
#include <iterator>
#include <span>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "score/cases/each_files.h"
#include "score/parts/fingerprint.h"
#include "score/parts/part_writer.h"
#include "score/reports/wording.h"
#include "score/scoring/each.h"
#include "score/scoring/results.h"
#include "score/util/side_by_side.h"
#include "score/workflows/report_set.h"

namespace locate_score {

namespace {

// The rows of the files scored, and what the probes of the whole run found.
struct ScoredFiles {
  std::vector<FileResults> files;
  ProbeFindings probes;
};

// Scores each of `caseFiles` that has no error on its own, the runs of all
// of them made by one pool, so that the workers start once for the whole
// run; a file's time is its share of the runs', by its cases. The cases go
// to the pool in one list and come back to their files' own lists; the
// files are moved and scored side by side, each at its own place.
ScoredFiles ScoreFiles(const Plan& plan, std::span<const std::string> paths,
                                    std::span<CaseFile> caseFiles, Console& console) {
  const auto start = std::chrono::steady_clock::now();
  const auto scored = [](const CaseFile& file) { return file.errors.empty(); };
  std::vector<std::ptrdiff_t> firsts(caseFiles.size() + 1);
  for (std::size_t i = 0; i < caseFiles.size(); ++i) {
    const std::size_t count = scored(caseFiles[i]) ? caseFiles[i].cases.size() : 0;
    firsts[i + 1] = firsts[i] + static_cast<std::ptrdiff_t>(count);
  }
  std::vector<TestCase> all(static_cast<std::size_t>(firsts.back()));
  RunSideBySide(caseFiles.size(), Cores(), [&](std::size_t i) {
    std::vector<TestCase>& cases = caseFiles[i].cases;
    if (scored(caseFiles[i])) std::move(cases.begin(), cases.end(), all.begin() + firsts[i]);
  });
  const Progress progress = console.progress && !all.empty() ? console.progress() : Progress();
  CaseAndProbeRuns made = RunCasesAndProbes(plan, all, progress);
  std::vector<CaseRuns>& runs = made.runs;
  const std::chrono::duration<double> runTime = std::chrono::steady_clock::now() - start;

  std::vector<FileResults> files(caseFiles.size());
  RunSideBySide(caseFiles.size(), Cores(), [&](std::size_t i) {
    FileResults& file = files[i];
    file.file = paths[i];
    CaseFile& caseFile = caseFiles[i];
    if (!scored(caseFile)) {
      file.error = Describe(caseFile.errors.front());
      file.status = NotScoredStatus(caseFile.errors);
      return;
    }
    const std::ptrdiff_t first = firsts[i];
    const std::ptrdiff_t last = firsts[i + 1];
    std::move(all.begin() + first, all.begin() + last, caseFile.cases.begin());
    std::vector<CaseRuns> fileRuns(std::make_move_iterator(runs.begin() + first),
                                   std::make_move_iterator(runs.begin() + last));
    file.results = Collect(std::move(caseFile.cases), std::move(fileRuns), plan.minExposed, made.probes);
    file.results.elapsed = all.empty() ? runTime
                                       : runTime * static_cast<double>(last - first) / static_cast<double>(all.size());
    file.status = file.results.status;
  });
  return {std::move(files), std::move(made.probes)};
}

// Each entry's case files read, side by side but for those that read
// standard input, which are read in turn first.
std::vector<CaseFile> ReadEntries(std::span<const EachEntry> entries, std::istream& in) {
  std::vector<CaseFile> caseFiles(entries.size());
  const auto readsInput = [](const EachEntry& entry) {
    return std::ranges::find(entry.files, "-") != entry.files.end();
  };
  const auto read = [&](std::size_t i) {
    const EachEntry& entry = entries[i];
    caseFiles[i] = ReadCaseFiles(entry.files, in, entry.opening);
    caseFiles[i].errors.insert(caseFiles[i].errors.begin(), entry.errors.begin(), entry.errors.end());
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (readsInput(entries[i])) read(i);
  }
  RunSideBySide(entries.size(), Cores(), [&](std::size_t i) {
    if (!readsInput(entries[i])) read(i);
  });
  return caseFiles;
}

}  // namespace

Scored ScoreEach(const Plan& plan, Console& console) {
  std::vector<ReportFile> reports = ReportFiles(plan);
  const std::vector<EachEntry> entries = EachEntries(plan.files);
  std::vector<std::string> paths;
  paths.reserve(entries.size());
  for (const EachEntry& entry : entries) paths.push_back(entry.name);
  std::vector<CaseFile> caseFiles = ReadEntries(entries, console.in);
  if (entries.empty()) SayNoCaseFile(console.err);
  const auto withCases = std::find_if(caseFiles.begin(), caseFiles.end(),
                                      [](const CaseFile& file) { return !file.cases.empty(); });
  const std::vector<TestCase> none;
  if (!ProgramRuns(plan, withCases == caseFiles.end() ? none : withCases->cases, console.err)) {
    return {ExitStatus::Error, "the program cannot run"};
  }
  if (!PrepareReports(reports, console.err)) return {ExitStatus::Error, "a report cannot be written"};

  const std::string fingerprint = plan.shard ? Fingerprint(paths, caseFiles) : "";
  const ItemRange range =
      plan.shard ? PartItems(caseFiles.size(), plan.shard->part, plan.shard->count) : ItemRange{0, caseFiles.size()};
  const ScoredFiles scored =
      ScoreFiles(plan, std::span(paths).subspan(range.begin, range.end - range.begin),
                 std::span(caseFiles).subspan(range.begin, range.end - range.begin), console);
  const std::vector<FileResults>& files = scored.files;
  const std::string summary = EachSummaryLine(files);
  if (!plan.shard) {
    const RunReport report{[&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
                             format.writeEach(to, files, style);
                           },
                           summary};
    if (!WriteReports(plan, reports, report, console)) return {ExitStatus::Error, "a report was not written"};
    return {WorstStatus(files), summary};
  }
  PartHeader header = PartHeaderOf(plan, caseFiles.size(), fingerprint);
  for (const FileResults& file : files) header.seconds += file.results.elapsed.count();
  header.probes = scored.probes;
  const RunReport report{
      [&](std::ostream& to, const ReportFormat&, ReportStyle) { WriteEachPart(to, files, header); }, summary};
  return {WriteReports(plan, reports, report, console) ? ExitStatus::Success : ExitStatus::Error, summary};
}

}  // namespace locate_score
