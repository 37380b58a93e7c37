// Everything one scoring run found, computed once for every report.
#ifndef SCORE_SCORING_RESULTS_H
#define SCORE_SCORING_RESULTS_H

#include <array>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/run_result.h"
#include "score/scoring/analysis.h"
#include "score/scoring/program_runs.h"
#include "score/scoring/regions.h"
#include "score/scoring/scoring.h"
#include "score/scoring/verdicts.h"

namespace locate_score {

// The places of one file's cases among all the cases, in order, kept as the
// stretches of cases one after the other that they come in.
class FileCases {
 public:
  // The places `first` to before `last`.
  struct Stretch {
    std::size_t first = 0;
    std::size_t last = 0;
    [[nodiscard]] bool operator==(const Stretch&) const = default;
  };

  // Goes over the places one by one.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::size_t*;
    using reference = std::size_t;

    Iterator() = default;
    Iterator(const std::vector<Stretch>* stretches, std::size_t stretch);
    [[nodiscard]] std::size_t operator*() const { return place_; }
    Iterator& operator++();
    Iterator operator++(int);
    [[nodiscard]] bool operator==(const Iterator& other) const {
      return stretch_ == other.stretch_ && place_ == other.place_;
    }

   private:
    const std::vector<Stretch>* stretches_ = nullptr;
    std::size_t stretch_ = 0;
    std::size_t place_ = 0;
  };

  // Adds the places `first` to before `last`, all after those there.
  void Add(std::size_t first, std::size_t last);

  [[nodiscard]] Iterator begin() const { return {&stretches_, 0}; }
  [[nodiscard]] Iterator end() const { return {&stretches_, stretches_.size()}; }
  // The first place; there is one in every file's list.
  [[nodiscard]] std::size_t front() const { return stretches_.front().first; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool operator==(const FileCases&) const = default;

 private:
  std::vector<Stretch> stretches_;
  std::size_t size_ = 0;
};

// The cases, their runs (runs[i] belongs to cases[i]), the score and its
// analyses, the --min-exposed it is judged by, and what Collect decides from
// them. A run stopped by malformed lines has only their `errors`.
struct Results {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  Score score;
  Analysis analysis;
  // Where the cases fall and what each region exposes and would expose.
  RegionMap regions{};
  // What the probes found among the implementations scored, each list one
  // mask a probe of Probes(); empty when the probes were not run.
  ProbeFindings probes;
  // The implementations some probe leaves unknown: no probe exposing one
  // does not say that none would.
  ExposureMask unknownToProbes = 0;
  int minExposed = FaultyCount;
  // verdicts[N]: faulty implementation N's; [0], the reference, is not judged.
  std::array<ImplVerdict, ImplCount> verdicts{};
  // runsNotMade[N]: the runs of implementation N the score needed but were
  // not made: its own in cases not wrong, and one for each unscored case.
  std::array<std::size_t, ImplCount> runsNotMade{};
  // The cases, not wrong, with a run the score needed that was not made, in
  // order.
  std::vector<std::size_t> casesNotMade;
  // Each case file's cases, the files in the order first met.
  std::vector<FileCases> caseFiles;
  ExitStatus status = ExitStatus::Success;
  std::vector<CaseError> errors;
  std::chrono::duration<double> elapsed{};  // how long the runs took, as the runner measured
  // With --program, how its runs were made and whether they agreed.
  std::optional<RunsReview> program;
};

// What a run's reports show beyond the score and the verdicts, which only
// some of them do and which take time to make.
struct ResultsShown {
  bool analyses = true;  // Results::analysis
  bool regions = true;   // Results::regions
};

// Scores the runs of `cases`, analyses them and maps them and what the probes
// found (`probes`, its lists of notMade and differing filled out with none to
// the length of its exposes) by region where `shown` asks, counts the probes
// the map lacks, and decides the verdicts and the exit status. What `shown`
// leaves out stays empty. The map takes each case's region from
// `caseRegions` where given, one a case, else reads each input again.
[[nodiscard]] Results Collect(std::vector<TestCase> cases, std::vector<CaseRuns> runs,
                              int minExposed = FaultyCount, ProbeFindings probes = {}, ResultsShown shown = {},
                              std::span<const Region> caseRegions = {});

// How many faulty implementations have `verdict`.
[[nodiscard]] std::size_t CountOf(const Results& results, ImplVerdict verdict);

}  // namespace locate_score

#endif  // SCORE_SCORING_RESULTS_H
