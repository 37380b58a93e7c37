// Runs shared among the cases that give the same input: each distinct input
// is run once and its runs given to every case that has it.
#ifndef SCORE_RUN_SHARED_RUNS_H
#define SCORE_RUN_SHARED_RUNS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/run_inputs.h"
#include "score/run/run_result.h"

namespace locate_score {

// Which cases give the same input: for each case, the index of its input
// among the distinct ones, numbered in the order they first appear (so never
// past the case's own index), and the first case of each.
struct DistinctInputs {
  std::vector<std::uint32_t> of;     // one a case
  std::vector<std::uint32_t> first;  // one a distinct input
};

// Cases of a run past this many are all run: their numbers are kept in 32 bits.
inline constexpr std::size_t kMostSharedCases = UINT32_MAX - 1;

[[nodiscard]] DistinctInputs FindDistinctInputs(std::span<const TestCase> cases);

// Where FindDistinctInputs files an input: the tag of its hash kept beside
// its number, and the slot its search starts at.
struct InputPlace {
  std::uint32_t tag = 0;
  std::size_t slot = 0;
};

// The slots of the table FindDistinctInputs makes for `cases` cases: a power
// of two, at most two thirds of them taken.
[[nodiscard]] std::size_t TableSlots(std::size_t cases);

// Where `input` goes in a table of `slots` slots, a power of two.
[[nodiscard]] InputPlace PlaceOf(std::string_view input, std::size_t slots);

// Makes the runs of some inputs, one CaseRuns an input in their order.
using CaseRunner = std::function<std::vector<CaseRuns>(RunInputs)>;

// Runs each distinct input of `cases` once with `run` and gives every case
// the runs of its input, as if each case had been run: a run depends only
// on its implementation and its input.
[[nodiscard]] std::vector<CaseRuns> RunEachInputOnce(std::span<const TestCase> cases,
                                                     const CaseRunner& run);

}  // namespace locate_score

#endif  // SCORE_RUN_SHARED_RUNS_H
