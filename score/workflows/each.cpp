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
ScoredFiles ScoreFiles(const Plan& plan, std::span<const EachEntry> entries, std::span<CaseFile> caseFiles,
                       Console& console) {
  const auto start = std::chrono::steady_clock::now();
  const auto scored = [](const CaseFile& file) { return file.errors.empty(); };
  std::vector<std::ptrdiff_t> firsts(caseFiles.size() + 1);
  for (std::size_t i = 0; i < caseFiles.size(); ++i) {
    const std::size_t count = scored(caseFiles[i]) ? caseFiles[i].cases.size() : 0;
    firsts[i + 1] = firsts[i] + static_cast<std::ptrdiff_t>(count);
  }
  std::vector<TestCase> all(static_cast<std::size_t>(firsts.back()));
  RunSideBySide(caseFiles.size(), SideBySideThreads(), [&](std::size_t i) {
    std::vector<TestCase>& cases = caseFiles[i].cases;
    if (scored(caseFiles[i])) std::move(cases.begin(), cases.end(), all.begin() + firsts[i]);
  });
  const Progress progress = console.progress && !all.empty() ? console.progress() : Progress();
  CaseAndProbeRuns made = RunCasesAndProbes(plan, all, progress);
  std::vector<CaseRuns>& runs = made.runs;
  const std::chrono::duration<double> runTime = std::chrono::steady_clock::now() - start;

  std::vector<FileResults> files(caseFiles.size());
  const ResultsShown shown = ShownByReports(plan);
  RunSideBySide(caseFiles.size(), SideBySideThreads(), [&](std::size_t i) {
    FileResults& file = files[i];
    file.file = entries[i].name;
    file.passedOver = entries[i].passedOver;
    CaseFile& caseFile = caseFiles[i];
    if (!scored(caseFile)) {
      file.error = Describe(caseFile.errors.front());
      for (std::size_t e = 1; e < caseFile.errors.size(); ++e) file.moreErrors.push_back(Describe(caseFile.errors[e]));
      file.status = NotScoredStatus(caseFile.errors);
      return;
    }
    const std::ptrdiff_t first = firsts[i];
    const std::ptrdiff_t last = firsts[i + 1];
    std::move(all.begin() + first, all.begin() + last, caseFile.cases.begin());
    std::vector<CaseRuns> fileRuns(std::make_move_iterator(runs.begin() + first),
                                   std::make_move_iterator(runs.begin() + last));
    const std::span<const Region> regions =
        made.regions.empty() ? std::span<const Region>() : std::span(made.regions).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
    file.results =
        Collect(std::move(caseFile.cases), std::move(fileRuns), plan.minExposed, made.probes, shown, regions);
    file.results.elapsed = all.empty() ? runTime
                                       : runTime * static_cast<double>(last - first) / static_cast<double>(all.size());
    file.status = file.results.status;
  });
  return {std::move(files), std::move(made.probes)};
}

// The rows as read: all the cases of a row of the part, and of another row
// at most its first, on which the program's check may start, and the digest
// of them all.
struct RowsRead {
  std::vector<CaseFile> files;
  std::vector<Digest> digests;  // of the rows outside the part
};

// Whether the rows `rows` hold row `row`.
bool Holds(ItemRange rows, std::size_t row) { return row >= rows.begin && row < rows.end; }

// A row outside the part, read for its errors, its digest and its first case.
WindowRead ReadOtherRow(const EachEntry& entry, std::istream& in) {
  WindowRead read = ReadCaseWindow(entry.files, in, [](std::size_t) { return CaseWindow{0, 1}; }, entry.opening);
  // A read with an error holds all the cases of the row: their room goes.
  std::vector<TestCase>& cases = read.file.cases;
  if (cases.size() > 1) {
    std::vector<TestCase> first;
    first.push_back(std::move(cases.front()));
    cases = std::move(first);
  }
  return read;
}

// Each entry's case files read, side by side but for those that read
// standard input, which are read in turn first; those outside the rows
// `own` only for what the part tells of them.
RowsRead ReadEntries(std::span<const EachEntry> entries, std::istream& in, ItemRange own) {
  RowsRead rows{std::vector<CaseFile>(entries.size()), std::vector<Digest>(entries.size())};
  const auto readsInput = [](const EachEntry& entry) {
    return std::ranges::find(entry.files, "-") != entry.files.end();
  };
  const auto read = [&](std::size_t i) {
    const EachEntry& entry = entries[i];
    CaseFile& file = rows.files[i];
    if (Holds(own, i)) {
      file = ReadCaseFiles(entry.files, in, entry.opening);
    } else {
      WindowRead other = ReadOtherRow(entry, in);
      file = std::move(other.file);
      rows.digests[i] = other.digest;
    }
    file.errors.insert(file.errors.begin(), entry.errors.begin(), entry.errors.end());
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (readsInput(entries[i])) read(i);
  }
  RunSideBySide(entries.size(), SideBySideThreads(), [&](std::size_t i) {
    if (!readsInput(entries[i])) read(i);
  });
  return rows;
}

// The fingerprint of the whole run, of the rows as read: those of the part
// `own` by their cases, the others by their digests.
std::string PartFingerprint(std::span<const std::string> paths, const RowsRead& rows, ItemRange own) {
  std::vector<FileDigest> files(rows.files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const CaseFile& file = rows.files[i];
    if (!file.errors.empty()) {
      files[i].error = Describe(file.errors.front());
    } else {
      files[i].cases = Holds(own, i) ? DigestOf(file.cases) : rows.digests[i];
    }
  }
  return Fingerprint(paths, files);
}

}  // namespace

Scored ScoreEach(const Plan& plan, Console& console) {
  std::vector<ReportFile> reports = ReportFiles(plan);
  const std::vector<EachEntry> entries = EachEntries(plan.files, plan.caseNames);
  std::vector<std::string> paths;
  paths.reserve(entries.size());
  for (const EachEntry& entry : entries) paths.push_back(entry.name);
  const ItemRange range =
      plan.shard ? PartItems(entries.size(), plan.shard->part, plan.shard->count) : ItemRange{0, entries.size()};
  RowsRead rows = ReadEntries(entries, console.in, range);
  std::vector<CaseFile>& caseFiles = rows.files;
  if (entries.empty()) SayNoCaseFile(console.err);
  const auto withCases = std::find_if(caseFiles.begin(), caseFiles.end(),
                                      [](const CaseFile& file) { return !file.cases.empty(); });
  const std::vector<TestCase> none;
  if (!ProgramRuns(plan, withCases == caseFiles.end() ? none : withCases->cases, console.err)) {
    return {ExitStatus::Error, "the program cannot run"};
  }
  if (!PrepareReports(reports, console.err)) return {ExitStatus::Error, "a report cannot be written"};

  const std::string fingerprint = plan.shard ? PartFingerprint(paths, rows, range) : "";
  const ScoredFiles scored =
      ScoreFiles(plan, std::span(entries).subspan(range.begin, range.end - range.begin),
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
