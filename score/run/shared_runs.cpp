// Distinct inputs found with a table of case numbers hashed by input, open
// addressing: no node to allocate a case, so a million distinct inputs cost
// a pass over them and nothing more.
#include "score/run/shared_runs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>

namespace locate_score {

namespace {

constexpr std::uint32_t kEmpty = UINT32_MAX;

}  // namespace

DistinctInputs FindDistinctInputs(std::span<const TestCase> cases) {
  DistinctInputs distinct;
  distinct.of.resize(cases.size());
  // Half full at most: probes stay short.
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, cases.size() * 2));
  const std::size_t mask = slots - 1;
  std::vector<std::uint32_t> table(slots, kEmpty);  // the first case of an input
  const std::hash<std::string_view> hash;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string_view input = cases[i].input;
    std::size_t slot = hash(input) & mask;
    while (table[slot] != kEmpty && cases[table[slot]].input != input) slot = (slot + 1) & mask;
    if (table[slot] == kEmpty) {
      table[slot] = static_cast<std::uint32_t>(i);
      distinct.of[i] = distinct.count++;
    } else {
      distinct.of[i] = distinct.of[table[slot]];
    }
  }
  return distinct;
}

std::vector<CaseRuns> RunEachInputOnce(std::span<const TestCase> cases, const CaseRunner& run) {
  // Case numbers are kept in 32 bits; a run of more cases is run whole.
  if (cases.size() >= kEmpty) return run(cases);
  const DistinctInputs distinct = FindDistinctInputs(cases);
  if (distinct.count == cases.size()) return run(cases);
  // A runner reads only a case's input; the distinct inputs are numbered as
  // they first appear.
  std::vector<TestCase> inputs(distinct.count);
  std::size_t filled = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (distinct.of[i] == filled) inputs[filled++].input = cases[i].input;
  }
  std::vector<CaseRuns> made = run(inputs);
  std::vector<CaseRuns> runs;
  runs.reserve(cases.size());
  for (const std::size_t of : distinct.of) runs.push_back(made[of]);
  return runs;
}

}  // namespace locate_score
