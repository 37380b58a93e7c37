// Suggesting cases: the files scored, the probes run, the choice written.
#include "score/workflows/suggest.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "locator/locator.h"
#include "score/cases/case_file.h"
#include "score/reports/wording.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"
#include "score/workflows/score_run.h"

namespace locate_score {

namespace {

// Turns what the case files leave unexposed into new cases that can be added to them. Suggest
// scores the files, takes from the results what each probe exposes, and lets SuggestProbes choose.
// The chosen probes are run again for the reference's answer, the word a new case expects; a probe
// without one is dropped and the choice repeated. SuggestedCaseFile makes the text once the choice
// is settled.
constexpr std::string_view kPrefix = "locate-score: suggest: ";
constexpr std::string_view kNamePrefix = "suggested-";

// "implementations 5 7", "implementation 2".
std::string ImplementationList(ExposureMask mask) {
  const std::vector<int> impls = ImplementationsOf(mask);
  std::string words = impls.size() == 1 ? "implementation" : "implementations";
  for (const int impl : impls) words += ' ' + std::to_string(impl);
  return words;
}

}  // namespace

std::string SuggestedCaseFile(std::span<const SuggestedCase> cases, std::span<const TestCase> present) {
  std::unordered_set<std::string> taken;
  for (const TestCase& c : present) {
    if (c.Name().starts_with(kNamePrefix)) taken.insert(c.Name());
  }
  std::string text;
  const std::vector<Probe>& probes = Probes();
  std::size_t number = 0;
  for (const SuggestedCase& suggested : cases) {
    std::string name;
    // The number runs on over the cases, so two suggestions cannot get one name: with suggested-2
    // present, three cases become 1, 3 and 4.
    do {
      name = std::string(kNamePrefix) + std::to_string(++number);
    } while (taken.contains(name));
    const Probe& probe = probes.at(suggested.probe);
    text.append("# ").append(RegionName(probe.region)).append(": exposes ");
    text.append(ImplementationList(suggested.exposes)).append("\n");
    text.append(CaseLine(name, probe.input, suggested.word)).append("\n");
  }
  return text;
}

ExitStatus Suggest(const Plan& plan, Console& console) {
  CaseFile caseFile = ReadCaseFiles(plan.files, console.in);
  if (!caseFile.errors.empty()) {
    for (const CaseError& error : caseFile.errors) console.err << Describe(error) << '\n';
    console.err << "locate-score: " << NothingRunWords(caseFile.errors.size()) << '\n';
    return ExitStatus::Error;
  }
  if (!ProgramRuns(plan, caseFile.cases, console.err)) return ExitStatus::Error;
  const Results results = ScoreCases(plan, std::move(caseFile.cases), console);
  // An incomplete score does not tell all that the files expose, so a choice made from it could
  // suggest cases they do not need.
  if (!IsComplete(results.score)) {
    console.err << kPrefix << IncompleteWords(results.score) << ": nothing suggested\n";
    return ExitStatus::Incomplete;
  }
  // A probe the reference gives no answer a case can expect is left out and
  // the choice made again; the reference runs of the chosen are made anew.
  std::vector<ExposureMask> probeExposes = results.probes.exposes;
  const ExposureMask exposed = ExposedMask(results.score);
  Suggestion suggestion;
  std::vector<SuggestedCase> chosen;
  // A repeat follows at least one probe's mask being set to 0, so that it adds nothing to the next
  // choice and others may take its place.
  for (bool again = true; again;) {
    suggestion = SuggestProbes(probeExposes, exposed);
    std::vector<TestCase> cases;
    for (const std::size_t probe : suggestion.probes) cases.emplace_back("", "", 0, Probes().at(probe).input, "");
    const std::vector<CaseRuns> runs = RunCases(plan, cases, Progress());
    chosen.clear();
    again = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::size_t probe = suggestion.probes[i];
      // Bit 0 is the reference. A run that was not made says nothing about its answer, so the
      // probe is not dropped for it; the command ends instead.
      if ((runs[i].EndedMask(RunEnd::NotStarted) & 1U) != 0) {
        console.err << kPrefix << "the reference run of a probe was not made: nothing suggested\n";
        return ExitStatus::Incomplete;
      }
      std::optional<std::string> word = ReferenceRunAnswer(runs[i]);
      // An empty word is an answer too, that of no output; only a missing one drops the probe.
      if (!word) {
        probeExposes[probe] = 0;
        again = true;
        continue;
      }
      chosen.push_back({probe, std::move(*word), probeExposes[probe]});
    }
  }
  console.out << SuggestedCaseFile(chosen, results.cases);
  console.out.flush();
  // This comes from the last choice, so it includes what only dropped probes exposed. It does not
  // change the status.
  if (suggestion.unexposed != 0) {
    console.err << kPrefix << "neither the cases nor any probe exposes " << ImplementationList(suggestion.unexposed)
                << '\n';
  }
  return ExitStatus::Success;
}

}  // namespace locate_score
