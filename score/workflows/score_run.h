// Scoring a run: the case files read, the program checked, the cases run and
// the reports written; the pieces --each shares.
#ifndef SCORE_WORKFLOWS_SCORE_RUN_H
#define SCORE_WORKFLOWS_SCORE_RUN_H

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "score/cases/case_file.h"
#include "score/parts/part_form.h"
#include "score/scoring/results.h"
#include "score/scoring/verdicts.h"
#include "score/workflows/console.h"
#include "score/workflows/plan.h"

namespace locate_score {

// How one scoring ended: its exit status and its summary line.
struct Scored {
  ExitStatus status = ExitStatus::Success;
  std::string summary;
};

// Scores the cases of all files of `plan` as one run, or with --shard one
// part of them, and writes the reports.
[[nodiscard]] Scored ScoreRun(const Plan& plan, Console& console);

// The cases of the plan's files, only those of its part with --shard, and
// the number of all.
[[nodiscard]] WindowRead ReadRun(const Plan& plan, std::istream& in);

// Runs `cases` as `plan` says, timed.
[[nodiscard]] Results ScoreCases(const Plan& plan, std::vector<TestCase> cases, Console& console);

// Makes the runs of `cases` as `plan` says, with --program each distinct
// input once unless --no-share-runs; `progress` hears of them.
[[nodiscard]] std::vector<CaseRuns> RunCases(const Plan& plan, std::span<const TestCase> cases,
                                             const Progress& progress);

// The runs of some cases and what the probes found.
struct CaseAndProbeRuns {
  std::vector<CaseRuns> runs;
  ProbeFindings probes;  // empty when RunsProbes(plan) is false
  // In-process, when a report shows the map, each case's region as its input
  // was read for its runs; else empty.
  std::vector<Region> regions;
};

// Makes the runs of `cases` as RunCases does, and when RunsProbes(plan) those
// of the probes: in-process on their own, with --program beside the cases in
// the same runs (so a case and a probe of the same input share their runs);
// `cases` is as it was when this returns. In-process the cases' regions come
// with their runs when a report shows the map.
[[nodiscard]] CaseAndProbeRuns RunCasesAndProbes(const Plan& plan, std::vector<TestCase>& cases,
                                                 const Progress& progress);

// With --program, whether the program starts on the first of `cases` (on no
// input without one); else says why not on `err`.
[[nodiscard]] bool ProgramRuns(const Plan& plan, std::span<const TestCase> cases, std::ostream& err);

// Says on `err` that `program` cannot run, and why; returns the exit status.
ExitStatus CannotRun(std::ostream& err, const std::string& program, const std::string& why);

// Says on `err` that the case files hold no case, as a run and the merge
// of its parts both say it.
void SayNoCase(std::ostream& err);

// Says on `err` that --each has no case file to score, as a run and the
// merge of its parts both say it.
void SayNoCaseFile(std::ostream& err);

// The header of the part of `plan`: `items` in the whole run, read into
// what `fingerprint` stands for; its seconds and probes for the caller to
// give.
[[nodiscard]] PartHeader PartHeaderOf(const Plan& plan, std::size_t items, std::string fingerprint);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_SCORE_RUN_H
