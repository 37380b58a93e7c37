// The locator on a thread a core, each taking a turn of cases at a time; each
// case's input is read once and located by every implementation.
#include "score/run/in_process_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string_view>

#include "score/util/side_by_side.h"

namespace locate_score {

using locate_point::ImplCount;
using locate_point::Locate;
using locate_point::LocateInput;
using locate_point::ReadLocateInput;

namespace {

// Cases a thread takes at a time: enough that the shared counter is touched
// rarely, few enough that the threads end close together.
constexpr std::size_t kCasesATurn = 256;

void LocateEach(RunInputs cases, std::size_t first, std::size_t last, std::vector<CaseRuns>& runs);

}  // namespace

std::vector<CaseRuns> RunInProcess(RunInputs cases, const Progress& progress,
                                   unsigned jobs) {
  std::vector<CaseRuns> runs(cases.size());
  RunOnThreads(cases.size(), jobs, [&](std::size_t first, std::size_t last) {
    LocateEach(cases, first, last, runs);
  });
  if (progress) progress(cases.size() * ImplCount, cases.size() * ImplCount);
  return runs;
}

void RunOnThreads(std::size_t count, unsigned jobs,
                  const std::function<void(std::size_t first, std::size_t last)>& task) {
  const std::size_t turns = (count + kCasesATurn - 1) / kCasesATurn;
  const std::size_t threads = jobs != 0 ? jobs : Cores();
  RunSideBySide(turns, threads, [&](std::size_t turn) {
    const std::size_t first = turn * kCasesATurn;
    task(first, std::min(count, first + kCasesATurn));
  });
}

namespace {

// A stream buffer over bytes held elsewhere, so that a case's input is read
// where it lies rather than copied into a string stream.
class InputBuffer : public std::streambuf {
 public:
  void Reset(std::string_view bytes) {
    // The get area is only read: streambuf takes non-const pointers.
    char* begin = const_cast<char*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    setg(begin, begin, begin + bytes.size());
  }
};

// Reads each input of [first, last) once, as locate-point does, and locates
// it with every implementation.
void LocateEach(RunInputs cases, std::size_t first, std::size_t last, std::vector<CaseRuns>& runs) {
  InputBuffer buffer;
  std::istream in(&buffer);
  for (std::size_t i = first; i < last; ++i) {
    buffer.Reset(cases[i]);
    in.clear();
    const LocateInput input = ReadLocateInput(in);
    for (std::int32_t impl = 0; impl < ImplCount; ++impl) {
      runs[i].SetPosition(ImplIndex(impl), Locate(impl, input));
    }
  }
}

}  // namespace

}  // namespace locate_score
