// LocatePoint on a thread a core, each taking a turn of cases at a time.
#include "score/in_process_pool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <thread>

namespace locate_score {

namespace {

// Cases a thread takes at a time: enough that the shared counter is touched
// rarely, few enough that the threads end close together.
constexpr std::size_t kCasesATurn = 256;

void LocateEach(std::span<const TestCase> cases, std::span<CaseRuns> runs);

}  // namespace

std::vector<CaseRuns> RunInProcess(std::span<const TestCase> cases, const Progress& progress,
                                   unsigned jobs) {
  std::vector<CaseRuns> runs(cases.size());
  const std::size_t threads = std::min<std::size_t>(
      jobs != 0 ? jobs : std::max(1U, std::thread::hardware_concurrency()),
      (cases.size() + kCasesATurn - 1) / kCasesATurn);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t first = next.fetch_add(kCasesATurn); first < cases.size();
         first = next.fetch_add(kCasesATurn)) {
      const std::size_t last = std::min(cases.size(), first + kCasesATurn);
      LocateEach(cases.subspan(first, last - first), std::span(runs).subspan(first, last - first));
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
  }
  if (progress) progress(cases.size() * ImplCount, cases.size() * ImplCount);
  return runs;
}

namespace {

// Runs each case on every implementation, reusing two streams: building a
// stream costs more than the run itself.
void LocateEach(std::span<const TestCase> cases, std::span<CaseRuns> runs) {
  std::istringstream in;
  std::ostringstream out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::int32_t impl = 0; impl < ImplCount; ++impl) {
      in.clear();
      in.str(cases[i].input);
      out.str({});
      LocatePoint(impl, in, out);
      runs[i][static_cast<std::size_t>(impl)].output = out.str();
    }
  }
}

}  // namespace

}  // namespace locate_score
