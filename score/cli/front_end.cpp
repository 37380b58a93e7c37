// The run of locate-score: the command line read, then one workflow.
#include "score/cli/front_end.h"

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "score/cli/options.h"
#include "score/cli/progress_bar.h"
#include "score/run/program_check.h"
#include "score/workflows/each.h"
#include "score/workflows/merge.h"
#include "score/workflows/report_set.h"
#include "score/workflows/score_run.h"
#include "score/workflows/watch.h"

namespace locate_score {

namespace {

ExitStatus Run(std::span<const char* const> args, std::istream& in, std::ostream& out, std::ostream& err,
               Terminal terminal);
ExitStatus RunMerge(Plan& plan, Console& console);

}  // namespace

int RunLocateScore(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err, Terminal terminal) {
  return ExitCode(Run(args, in, out, err, terminal));
}

namespace {

ExitStatus Run(std::span<const char* const> args, std::istream& in, std::ostream& out, std::ostream& err,
               Terminal terminal) {
  const bool merge = !args.empty() && std::string_view(args[0]) == "merge";
  ParsedOptions parsed = ParseOptions(merge ? args.subspan(1) : args);
  if (const auto* what = std::get_if<std::string>(&parsed)) return UsageError(err, *what);
  auto& options = std::get<Options>(parsed);
  if (options.help) {
    out << UsageText();
    return ExitStatus::Success;
  }
  if (options.version) {
    out << "locate-score " << LOCATE_SCORE_VERSION << '\n';
    return ExitStatus::Success;
  }
  Console console{in, out, err, terminal, [&err] { return ProgressBar(err); }};
  Plan& plan = options.plan;
  if (merge) return RunMerge(plan, console);
  if (plan.files.empty()) return UsageError(err, "no case file given");
  if (auto what = FitReports(plan, plan.each)) return UsageError(err, *what);
  if (plan.watch && plan.shard) return UsageError(err, "--watch scores the whole run, not a --shard");
  if (auto clash = FindReportClash(ReportFiles(plan), plan.files)) return UsageError(err, *clash);
  if (plan.program) {
    const FoundProgram program = FindProgram(*plan.program, std::getenv("PATH"));
    if (!program.error.empty()) return CannotRun(err, *plan.program, program.error);
    plan.programPath = program.path;
  }
  const auto scoreOnce = [&] { return plan.each ? ScoreEach(plan, console) : ScoreRun(plan, console); };
  if (!plan.watch) return scoreOnce().status;
  if (std::string why = WhyNotWatch(plan.files); !why.empty()) {
    err << "locate-score: --watch " << why << '\n';
    return ExitStatus::Error;
  }
  return Watch(plan.files, out, err, [&] {
    const Scored scored = scoreOnce();
    return WatchRound{scored.status, scored.summary};
  });
}

// merge takes only what shapes the reports; the parts hold the rest.
ExitStatus RunMerge(Plan& plan, Console& console) {
  if (plan.files.empty()) return UsageError(console.err, "merge: no part given");
  if (plan.program || plan.each || plan.shard || plan.watch) {
    return UsageError(console.err, "merge takes --format, -o, -v and --min-exposed; the parts hold the rest");
  }
  return Merge(plan, console);
}

}  // namespace

}  // namespace locate_score
