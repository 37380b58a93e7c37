// The progress bar of a long scoring.
#include "score/cli/progress_bar.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

namespace locate_score {

// Returns a callback that draws a text bar on `err` from the counts of runs done and in all. Its
// state sits behind a shared_ptr, so copies of the callback share one clock and one bar; `err` is
// held by reference and must outlive them.
Progress ProgressBar(std::ostream& err) {
  using Clock = std::chrono::steady_clock;
  struct State {
    Clock::time_point start = Clock::now();
    Clock::time_point drawn;
    bool shown = false;
  };
  auto state = std::make_shared<State>();
  return [&err, state](std::size_t done, std::size_t total) {
    const Clock::time_point now = Clock::now();
    if (done == total) {
      if (state->shown) err << "\r\033[K" << std::flush;
      state->shown = false;
      return;
    }
    if (now - state->start < std::chrono::seconds(1)) return;
    if (state->shown && now - state->drawn < std::chrono::milliseconds(100)) return;
    constexpr std::size_t kWidth = 30;
    // 150 of 400 runs fill 150 * 30 / 400 = 11 cells. `done` must not exceed `total`, or `kWidth -
    // filled` would wrap.
    const std::size_t filled = total == 0 ? kWidth : done * kWidth / total;
    err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done
        << '/' << total << " runs" << std::flush;
    state->drawn = now;
    state->shown = true;
  };
}

}  // namespace locate_score
