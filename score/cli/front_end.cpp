// The run of locate-score: the command line read, then one workflow.
#include "score/cli/front_end.h"

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "score/cli/options.h"
#include "score/cli/progress_bar.h"
#include "score/cases/each_files.h"
#include "score/reports/report_formats.h"
#include "score/run/program_check.h"
#include "score/util/expected.h"
#include "score/util/side_by_side.h"
#include "score/util/thread_pool.h"
#include "score/workflows/each.h"
#include "score/workflows/merge.h"
#include "score/workflows/report_set.h"
#include "score/workflows/score_run.h"
#include "score/workflows/suggest.h"
#include "score/workflows/watch.h"

namespace locate_score {

namespace {

ExitStatus Run(std::span<const char* const> args, std::istream& in, std::ostream& out, std::ostream& err,
               Terminal terminal);
ExitStatus RunMerge(Plan& plan, Console& console);
ExitStatus RunSuggest(Plan& plan, Console& console);
Expected<void> FindPlanProgram(Plan& plan);

}  // namespace

int RunLocateScore(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err, Terminal terminal) {
  return ExitCode(Run(args, in, out, err, terminal));
}

namespace {

ExitStatus Run(std::span<const char* const> args, std::istream& in, std::ostream& out, std::ostream& err,
               Terminal terminal) {
  const std::string_view first = args.empty() ? "" : args[0];
  const bool merge = first == "merge";
  const bool suggest = first == "suggest";
  Expected<Options> parsed = merge     ? ParseOptions(args.subspan(1), Command::Merge)
                             : suggest ? ParseOptions(args.subspan(1), Command::Suggest)
                                       : ParseOptions(args, Command::Score);
  if (!parsed) return UsageError(err, parsed.error());
  Options& options = *parsed;
  if (options.help) {
    out << UsageText();
    return ExitStatus::Success;
  }
  if (options.version) {
    out << "locate-score " << LOCATE_SCORE_VERSION << "\nCopyright (c) 2026 The locate-point authors, under the MIT License.\n";
    if (HasReportViewer()) out << "Its report viewer, for --format html, is under the Apache License 2.0.\n";
    return ExitStatus::Success;
  }
  // Reading, running, scoring and writing share one pool, bounded by -j.
  ThreadPool pool(options.plan.jobs);
  const SideBySideOn sharing(pool);
  Console console{in, out, err, terminal, nullptr};
  if (terminal.progress) console.progress = [&err] { return ProgressBar(err); };
  Plan& plan = options.plan;
  if (merge) return RunMerge(plan, console);
  if (suggest) return RunSuggest(plan, console);
  if (plan.files.empty()) return UsageError(err, "no case file given");
  if (const Expected<void> fitted = FitReports(plan, plan.each); !fitted) return UsageError(err, fitted.error());
  if (plan.watch && plan.shard) return UsageError(err, "--watch scores the whole run, not a --shard");
  if (!plan.each && !plan.caseNames.patterns.empty()) {
    return UsageError(err, "--cases-named picks the case files in the folders of --each: give --each");
  }
  const std::vector<std::string> caseFiles = plan.each ? EachCaseFiles(plan.files, plan.caseNames) : plan.files;
  if (const Expected<void> apart = CheckReportsApart(ReportFiles(plan), caseFiles, "case file"); !apart) {
    return UsageError(err, apart.error());
  }
  if (const Expected<void> found = FindPlanProgram(plan); !found) return CannotRun(err, *plan.program, found.error());
  const auto scoreOnce = [&] { return plan.each ? ScoreEach(plan, console) : ScoreRun(plan, console); };
  if (!plan.watch) return scoreOnce().status;
  if (const Expected<void> watchable = CheckWatchable(plan.files); !watchable) {
    err << "locate-score: --watch " << watchable.error() << '\n';
    return ExitStatus::Error;
  }
  // A program's runs of an input are compared with those of earlier rounds.
  EarlierRuns earlier;
  console.earlierRuns = &earlier;
  return Watch(plan.files, out, err, [&] {
    const Scored scored = scoreOnce();
    return WatchRound{scored.status, scored.summary};
  });
}

// merge takes only what shapes the reports, which the options checked.
ExitStatus RunMerge(Plan& plan, Console& console) {
  // For merge, plan.files holds the PART arguments, since the parser puts every non-option word
  // there.
  if (plan.files.empty()) return UsageError(console.err, "merge: no part given");
  return Merge(plan, console);
}

// suggest finds the program of --program as a run does, and may have no file.
ExitStatus RunSuggest(Plan& plan, Console& console) {
  plan.probes = true;
  if (const Expected<void> found = FindPlanProgram(plan); !found) {
    return CannotRun(console.err, *plan.program, found.error());
  }
  return Suggest(plan, console);
}

// Finds the program of --program, on the PATH for a bare name; a part also
// takes the digest of its file, before any run, so that a program changed
// during the run is not taken for the build that ran.
Expected<void> FindPlanProgram(Plan& plan) {
  if (!plan.program) return {};
  TRY_ASSIGN(plan.programPath, FindProgram(*plan.program, std::getenv("PATH")));
  if (plan.shard) plan.programDigest = ProgramDigest(plan.programPath);
  return {};
}

}  // namespace

}  // namespace locate_score
