// Telling shared runs and runs of one input that disagree, from the cases'
// distinct inputs.
#include "score/scoring/program_runs.h"

#include "score/run/shared_runs.h"

namespace locate_score {

namespace {

std::optional<Disagreement> FirstDisagreement(std::size_t testCase, const CaseRuns& earlier,
                                              const CaseRuns& later);
bool Disagree(const RunResult& earlier, const RunResult& later);

}  // namespace

// The case lists and runs go in step, runs[i] belonging to cases[i]. The search takes the cases in
// order and ends at the first disagreement, so the one reported is that of the lowest case that
// has one.
RunsReview ReviewProgramRuns(std::span<const TestCase> cases, std::span<const CaseRuns> runs, bool shared,
                              const EarlierRuns& earlier) {
  // These figures are those of unshared runs. They also stand for more than kMostSharedCases
  // cases, where distinct inputs are not looked for and no disagreement is reported.
  RunsReview review{cases.size() * ImplCount, 0, std::nullopt};
  if (cases.size() > kMostSharedCases) return review;
  const DistinctInputs distinct = FindDistinctInputs(cases);
  // With 5 cases of 3 distinct inputs, 3 * ImplCount runs were made and 2 cases shared them.
  if (shared) {
    review.runsMade = distinct.first.size() * ImplCount;
    review.sharingCases = cases.size() - distinct.first.size();
  }
  for (std::size_t i = 0; i < cases.size() && !review.disagreement; ++i) {
    const std::size_t first = distinct.first[distinct.of[i]];
    // Shared, the runs of a case are those of the first case of its input.
    if (first != i && !shared) review.disagreement = FirstDisagreement(i, runs[first], runs[i]);
    // A repeated input is not looked up among the earlier rounds, since the first case of that
    // input already was.
    if (first != i) continue;
    if (const auto before = earlier.find(std::string(cases[i].Input())); before != earlier.end()) {
      review.disagreement = FirstDisagreement(i, before->second, runs[i]);
    }
  }
  return review;
}

void RememberRuns(EarlierRuns& earlier, std::span<const TestCase> cases, std::span<const CaseRuns> runs) {
  // try_emplace leaves an input already held as it is, so later rounds are compared with the first
  // runs remembered of it.
  for (std::size_t i = 0; i < cases.size(); ++i) earlier.try_emplace(std::string(cases[i].Input()), runs[i]);
}

namespace {

std::optional<Disagreement> FirstDisagreement(std::size_t testCase, const CaseRuns& earlier,
                                              const CaseRuns& later) {
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    if (Disagree(earlier[impl], later[impl])) return Disagreement{testCase, impl, earlier[impl], later[impl]};
  }
  return std::nullopt;
}

bool Disagree(const RunResult& earlier, const RunResult& later) {
  const auto showsNothing = [](const RunResult& run) {
    return run.end == RunEnd::NotStarted || run.end == RunEnd::TimedOut;
  };
  // This comes before the ends are compared, or a time-out beside a normal exit would count as a
  // disagreement.
  if (showsNothing(earlier) || showsNothing(later)) return false;
  if (earlier.end != later.end) return true;
  switch (earlier.end) {
    case RunEnd::Exited:
      return earlier.code != later.code || earlier.output != later.output ||
             earlier.droppedBytes != later.droppedBytes;
    case RunEnd::Signalled: return earlier.code != later.code;
    // Two runs that both hit the output cap agree without their output being compared.
    case RunEnd::OutputCapped:
    case RunEnd::TimedOut:
    case RunEnd::NotStarted: return false;
  }
  return false;  // not reached: every end is named above
}

}  // namespace

}  // namespace locate_score
