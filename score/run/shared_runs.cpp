// Distinct inputs found with a table of case numbers hashed by input, open
// addressing with a tag of the hash beside each number: no node to allocate
// a case, and the bytes of two inputs compared only when their tags agree.
#include "score/run/shared_runs.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>
#include <utility>

namespace locate_score {

namespace {

struct Slot {
  std::uint32_t tag = 0;
  std::uint32_t distinct = UINT32_MAX;  // none yet
};

}  // namespace

DistinctInputs FindDistinctInputs(std::span<const TestCase> cases) {
  DistinctInputs distinct;
  distinct.of.resize(cases.size());
  const std::size_t slots = TableSlots(cases.size());
  const std::size_t mask = slots - 1;
  std::vector<Slot> table(slots);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string_view input = cases[i].Input();
    const auto [tag, first] = PlaceOf(input, slots);
    std::size_t slot = first;
    while (table[slot].distinct != UINT32_MAX &&
           (table[slot].tag != tag || cases[distinct.first[table[slot].distinct]].Input() != input)) {
      slot = (slot + 1) & mask;
    }
    if (table[slot].distinct == UINT32_MAX) {
      table[slot] = {tag, static_cast<std::uint32_t>(distinct.first.size())};
      distinct.first.push_back(static_cast<std::uint32_t>(i));
    }
    distinct.of[i] = table[slot].distinct;
  }
  return distinct;
}

// At most two thirds full: probes stay short.
std::size_t TableSlots(std::size_t cases) { return std::bit_ceil(std::max<std::size_t>(16, cases + cases / 2)); }

InputPlace PlaceOf(std::string_view input, std::size_t slots) {
  const std::size_t hashed = std::hash<std::string_view>{}(input);
  return {static_cast<std::uint32_t>(static_cast<std::uint64_t>(hashed) >> 32U), hashed & (slots - 1)};
}

std::vector<CaseRuns> RunEachInputOnce(std::span<const TestCase> cases, const CaseRunner& run) {
  if (cases.size() > kMostSharedCases) return run(cases);
  const DistinctInputs distinct = FindDistinctInputs(cases);
  if (distinct.first.size() == cases.size()) return run(cases);
  std::vector<CaseRuns> runs = run({cases, distinct.first});
  // From the last case down, each takes the runs of its input from the place
  // of that input, which lies at or before it and is not yet overwritten.
  runs.resize(cases.size());
  for (std::size_t i = cases.size(); i-- > 0;) {
    if (distinct.of[i] != i) runs[i] = runs[distinct.of[i]];
  }
  return runs;
}

}  // namespace locate_score
