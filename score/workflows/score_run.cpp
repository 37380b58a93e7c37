// Scoring the cases of all files as one run, or one part of them.
#include "score/workflows/score_run.h"

#include <chrono>
#include <cstddef>
#include <span>
#include <ostream>
#include <utility>
#include <vector>

#include "locator/locator.h"
#include "score/parts/fingerprint.h"
#include "score/parts/part_writer.h"
#include "score/reports/wording.h"
#include "score/run/in_process_pool.h"
#include "score/run/program_check.h"
#include "score/run/shared_runs.h"
#include "score/run/worker_pool.h"
#include "score/scoring/regions.h"
#include "score/scoring/scoring.h"
#include "score/workflows/report_set.h"

namespace locate_score {

using locate_point::LocateInput;

// Carries a plan from its case files to its written reports, ending at the first step that fails.
// ScoreRun reads the cases, has a program tried before the run, prepares the report files and
// passes the cases to ScoreCases, which runs them, collects the results and times them.
// RunCasesAndProbes settles how cases and probes go together, RunCases whether they run in-process
// or through the program. A whole run then writes its formats, a part a file headed by
// PartHeaderOf.
Scored ScoreRun(const Plan& plan, Console& console) {
  std::vector<ReportFile> files = ReportFiles(plan);
  WindowRead read = ReadRun(plan, console.in);
  CaseFile& caseFile = read.file;
  if (!caseFile.errors.empty()) {
    for (const CaseError& error : caseFile.errors) console.err << Describe(error) << '\n';
    console.err << "locate-score: " << NothingRunWords(caseFile.errors.size()) << '\n';
    WriteCaseErrors(plan, files, caseFile.errors, console);
    return {ExitStatus::Error, "case-file errors: nothing run"};
  }
  if (!ProgramRuns(plan, caseFile.cases, console.err)) return {ExitStatus::Error, "the program cannot run"};
  // Having no case is said but does not stop the run: the reports are still written. The total
  // counts the whole run, so an empty part of a run that has cases says nothing here.
  if (read.total == 0) SayNoCase(console.err);
  if (!PrepareReports(files, console.err)) return {ExitStatus::Error, "a report cannot be written"};

  const Results results = ScoreCases(plan, std::move(caseFile.cases), console);
  const std::string summary = SummaryLine(results.score);
  if (!plan.shard) {
    // The writer refers to the results and does not copy them, so it must not be kept beyond this
    // function.
    const RunReport report{[&](std::ostream& to, const ReportFormat& format, ReportStyle style) {
                             format.write(to, results, style);
                           },
                           summary};
    if (!WriteReports(plan, files, report, console)) return {ExitStatus::Error, "a report was not written"};
    return {results.status, summary};
  }
  PartHeader header = PartHeaderOf(plan, read.total, Fingerprint(plan.files, read.digest));
  header.seconds = results.elapsed.count();
  header.probes = results.probes;
  const RunReport report{
      [&](std::ostream& to, const ReportFormat&, ReportStyle) { WritePart(to, results, header); }, summary};
  // A part succeeds once it is written, whatever its cases came to: results.status is left out
  // here, unlike in a whole run.
  return {WriteReports(plan, files, report, console) ? ExitStatus::Success : ExitStatus::Error, summary};
}

Results ScoreCases(const Plan& plan, std::vector<TestCase> cases, Console& console) {
  const auto start = std::chrono::steady_clock::now();
  const Progress progress = console.progress ? console.progress() : Progress();
  CaseAndProbeRuns runs = RunCasesAndProbes(plan, cases, progress);
  Results results = Collect(std::move(cases), std::move(runs.runs), plan.minExposed, std::move(runs.probes),
                            ShownByReports(plan), runs.regions);
  // The time covers running and collecting, not the review of a program's runs that follows.
  results.elapsed = std::chrono::steady_clock::now() - start;
  if (!plan.program) return results;
  const EarlierRuns none;
  // The review comes before RememberRuns; the other way round, these runs would be compared with
  // themselves.
  results.program = ReviewProgramRuns(results.cases, results.runs, plan.shareRuns,
                                      console.earlierRuns != nullptr ? *console.earlierRuns : none);
  if (console.earlierRuns != nullptr) RememberRuns(*console.earlierRuns, results.cases, results.runs);
  return results;
}

std::vector<CaseRuns> RunCases(const Plan& plan, std::span<const TestCase> cases,
                               const Progress& progress) {
  const CaseRunner run = [&](RunInputs some) {
    return plan.program ? RunProgram(some, {plan.programPath, plan.timeout}, plan.jobs, progress)
                        : RunInProcess(some, progress, plan.jobs);
  };
  // In-process, the locator answers all fourteen faster than a case's twin
  // is found: only the runs of a program are shared.
  return plan.program && plan.shareRuns ? RunEachInputOnce(cases, run) : run(cases);
}

CaseAndProbeRuns RunCasesAndProbes(const Plan& plan, std::vector<TestCase>& cases, const Progress& progress) {
  if (!RunsProbes(plan)) return {RunCases(plan, cases, progress), {}, {}};
  std::vector<TestCase> probes;
  probes.reserve(Probes().size());
  for (const Probe& probe : Probes()) probes.emplace_back("", "", 0, probe.input, "");
  if (!plan.program) {
    // In-process nothing is shared: the probes are run on their own, and the
    // cases are left where they lie.
    std::vector<CaseRuns> probeRuns = RunCases(plan, probes, {});
    if (!ShownByReports(plan).regions) return {RunCases(plan, cases, progress), FindingsOf(probeRuns), {}};
    std::vector<Region> regions(cases.size());
    // This calls RunInProcess directly because RunCases has no way to pass the callback on; a
    // change to how RunCases runs in-process has to be made here too.
    std::vector<CaseRuns> runs = RunInProcess(cases, progress, plan.jobs, [&](std::size_t i, const LocateInput& input) {
      regions[i] = RegionOf(input);
    });
    return {std::move(runs), FindingsOf(probeRuns), std::move(regions)};
  }
  // Beside the cases, in one pool of workers, each input a probe shares with
  // a case run once.
  const std::size_t count = cases.size();
  // The probes go behind the cases, so position alone tells them apart: with 3 cases and 2 probes,
  // runs 0 to 2 are the cases' and 3 and 4 the probes'. This needs the runs in the order of the
  // inputs, shared or not.
  cases.insert(cases.end(), std::make_move_iterator(probes.begin()), std::make_move_iterator(probes.end()));
  std::vector<CaseRuns> runs = RunCases(plan, cases, progress);
  cases.resize(count);
  CaseAndProbeRuns made;
  // The findings are taken before runs.resize, which drops the probes' runs that this span looks
  // at.
  made.probes = FindingsOf(std::span(runs).subspan(count));
  runs.resize(count);
  made.runs = std::move(runs);
  return made;
}

bool ProgramRuns(const Plan& plan, std::span<const TestCase> cases, std::ostream& err) {
  if (!plan.program) return true;
  const Expected<void> runnable =
      CheckRunnable({plan.programPath, plan.timeout}, cases.empty() ? "" : cases.front().Input());
  if (runnable) return true;
  CannotRun(err, *plan.program, runnable.error());
  return false;
}

ExitStatus CannotRun(std::ostream& err, const std::string& program, const std::string& why) {
  err << "locate-score: cannot run " << EscapeInput(program) << ": " << why << '\n';
  return ExitStatus::Error;
}

void SayNoCase(std::ostream& err) { err << "locate-score: no case in the case files\n"; }

void SayNoCaseFile(std::ostream& err) { err << "locate-score: no case file to score\n"; }

WindowRead ReadRun(const Plan& plan, std::istream& in) {
  if (plan.shard) {
    // The window depends on how many cases there are in all, so the reader asks for it with the
    // total. With 10 cases and 3 parts the sizes are 3, 3 and 4.
    return ReadCaseWindow(plan.files, in, [&](std::size_t total) {
      const ItemRange range = PartItems(total, plan.shard->part, plan.shard->count);
      return CaseWindow{range.begin, range.end};
    });
  }
  WindowRead read;
  read.file = ReadCaseFiles(plan.files, in);
  // The digest stays unset for a whole run, as ScoreRun uses it for a part's header and nowhere
  // else.
  read.total = read.file.cases.size();
  return read;
}

// The plan must have a shard: it is read here without a check.
PartHeader PartHeaderOf(const Plan& plan, std::size_t items, std::string fingerprint) {
  PartHeader header;
  header.part = plan.shard->part;
  header.parts = plan.shard->count;
  header.items = items;
  header.fingerprint = std::move(fingerprint);
  header.files = plan.files;
  header.each = plan.each;
  header.program = plan.program;
  if (!plan.program) return header;
  header.timeout = plan.timeout;
  header.programDigest = plan.programDigest;
  return header;
}

}  // namespace locate_score
