// The inputs a runner runs: those of every case, or of the cases picked.
#ifndef SCORE_RUN_RUN_INPUTS_H
#define SCORE_RUN_RUN_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"

namespace locate_score {

struct RunInputs {
  std::span<const TestCase> cases;
  std::span<const std::uint32_t> picked;  // empty: every case, in order

  // Every case: stands for the cases themselves where a runner takes inputs.
  RunInputs(std::span<const TestCase> all) : cases(all) {}  // NOLINT(google-explicit-constructor)
  RunInputs(const std::vector<TestCase>& all) : cases(all) {}  // NOLINT(google-explicit-constructor)
  RunInputs(std::span<const TestCase> all, std::span<const std::uint32_t> some) : cases(all), picked(some) {}

  [[nodiscard]] std::size_t size() const { return picked.empty() ? cases.size() : picked.size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::string_view operator[](std::size_t i) const {
    return cases[picked.empty() ? i : picked[i]].Input();
  }
};

}  // namespace locate_score

#endif  // SCORE_RUN_RUN_INPUTS_H
