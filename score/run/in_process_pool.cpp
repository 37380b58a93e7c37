// The locator on the run's threads, each taking a turn of cases at a time; each
// case's input is read once and located by every implementation.
#include "score/run/in_process_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "score/run/input_reader.h"
#include "score/util/large_pages.h"
#include "score/util/side_by_side.h"

namespace locate_score {

using locate_point::ImplCount;
using locate_point::Locate;
using locate_point::LocateInput;

namespace {

// Cases a thread takes at a time: enough that the shared counter is touched
// rarely, few enough that the threads end close together.
constexpr std::size_t kCasesATurn = 256;

void LocateEach(RunInputs cases, std::size_t first, std::size_t last, std::vector<CaseRuns>& runs,
                const InputRead& read);

}  // namespace

std::vector<CaseRuns> RunInProcess(RunInputs cases, const Progress& progress, unsigned jobs,
                                   const InputRead& read) {
  std::vector<CaseRuns> runs;
  ResizeOnLargePages(runs, cases.size(), jobs != 0 ? jobs : SideBySideThreads());
  RunOnThreads(cases.size(), jobs, [&](std::size_t first, std::size_t last) {
    LocateEach(cases, first, last, runs, read);
  });
  if (progress) progress(cases.size() * ImplCount, cases.size() * ImplCount);
  return runs;
}

void RunOnThreads(std::size_t count, unsigned jobs,
                  const std::function<void(std::size_t first, std::size_t last)>& task) {
  const std::size_t turns = (count + kCasesATurn - 1) / kCasesATurn;
  const std::size_t threads = jobs != 0 ? jobs : SideBySideThreads();
  RunSideBySide(turns, threads, [&](std::size_t turn) {
    const std::size_t first = turn * kCasesATurn;
    task(first, std::min(count, first + kCasesATurn));
  });
}

namespace {

// Reads each input of [first, last) once, as locate-point does, and locates
// it with every implementation.
void LocateEach(RunInputs cases, std::size_t first, std::size_t last, std::vector<CaseRuns>& runs,
                const InputRead& read) {
  InputReader reader;
  for (std::size_t i = first; i < last; ++i) {
    const LocateInput input = reader.Read(cases[i]);
    if (read) read(i, input);
    for (std::int32_t impl = 0; impl < ImplCount; ++impl) {
      runs[i].SetPosition(ImplIndex(impl), Locate(impl, input));
    }
  }
}

}  // namespace

}  // namespace locate_score
