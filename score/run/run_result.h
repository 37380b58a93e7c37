// What one run of one implementation on one case gave: plain data shared by
// the runners, the scoring and the reports.
#ifndef SCORE_RUN_RUN_RESULT_H
#define SCORE_RUN_RUN_RESULT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locator/locator.h"

namespace locate_score {

using locate_point::ImplCount;
using locate_point::Position;

// Where implementation `impl`, 0 to ImplCount - 1, stands in an array of one
// value an implementation.
constexpr std::size_t ImplIndex(std::int32_t impl) { return static_cast<std::size_t>(impl); }

// How a run ended.
enum class RunEnd {
  Exited,        // `code` is the exit status
  Signalled,     // `code` is the signal that ended it: a crash
  TimedOut,      // killed at the time limit
  OutputCapped,  // killed once its output passed the cap
  NotStarted,    // the process could not be started; `code` is the errno
};

// The bytes of a run's output that are kept: enough for any report, so that
// memory does not grow with what runs print.
inline constexpr std::size_t kKeptOutput = 256;
// A run writing more than this is killed: 1 MiB is thousands of times any
// answer. A run killed so has written exactly this much, as it is counted.
inline constexpr std::size_t kOutputCap = std::size_t{1} << 20;
// The highest signal number, of the last real-time signal.
inline constexpr int kMaxSignal = 64;

// One implementation's run of one case.
struct RunResult {
  std::string output;           // the first kKeptOutput bytes of standard output
  RunEnd end = RunEnd::Exited;
  int code = 0;
  std::size_t droppedBytes = 0;  // written past `output`

  [[nodiscard]] std::size_t OutputLength() const { return output.size() + droppedBytes; }
};

// The mark of a run that exited with status 0 having written nothing; 'a' and
// the letters after it stand for the position words in order, and kSpelledOut
// for any other run, given whole beside the marks (in a part's line and in the
// JSON document alike).
inline constexpr char kNoOutputMark = '-';
inline constexpr char kSpelledOut = '*';

// The position a letter marks; nothing for kNoOutputMark, kSpelledOut and
// any byte that marks no position.
[[nodiscard]] std::optional<Position> MarkedPosition(char mark);

// What implementations 0 to 13 did with one case, indexed by implementation,
// kept small: a byte a run for a run that exited with status 0 having written
// a position word or nothing; any other run is kept whole aside.
class CaseRuns {
 public:
  // Every run exited with status 0 and wrote nothing.
  CaseRuns() = default;
  ~CaseRuns() = default;
  CaseRuns(const CaseRuns& other);
  CaseRuns& operator=(const CaseRuns& other);
  CaseRuns(CaseRuns&&) noexcept = default;
  CaseRuns& operator=(CaseRuns&&) noexcept = default;

  [[nodiscard]] RunResult operator[](std::size_t impl) const;
  // The mark of run `impl`: a letter for a run that exited with status 0
  // having written a position word, kNoOutputMark for one that wrote nothing,
  // else kSpelledOut.
  [[nodiscard]] char Mark(std::size_t impl) const;
  void Set(std::size_t impl, RunResult run);
  // A run that exited with status 0 having written the word of `position`, or
  // nothing for none.
  void SetPosition(std::size_t impl, std::optional<Position> position);
  void Fill(const RunResult& run);

  // Which runs exited with status 0 having written exactly `answer`: bit N
  // for implementation N.
  [[nodiscard]] std::uint16_t AnsweredMask(std::string_view answer) const;

  // Which runs ended as `end`: bit N for implementation N.
  [[nodiscard]] std::uint16_t EndedMask(RunEnd end) const;

  // Which runs Mark gives a letter or kNoOutputMark, having exited with status
  // 0: bit N for implementation N.
  [[nodiscard]] std::uint16_t MarkedMask() const;

  // How implementation `impl`'s run ended, and its code, without its output.
  [[nodiscard]] RunEnd EndOf(std::size_t impl) const;
  [[nodiscard]] int CodeOf(std::size_t impl) const;

 private:
  // A run kept whole: one that did not exit with status 0, or wrote what is
  // neither a position word nor nothing.
  struct Other {
    std::size_t impl = 0;
    std::string output;
    std::size_t droppedBytes = 0;
    RunEnd end = RunEnd::Exited;
    std::uint8_t code = 0;  // exit statuses, signal numbers and errnos all fit
  };
  // A run's byte: the place of its position word, kNoOutput or kOther.
  static constexpr auto kNoOutput = static_cast<std::uint8_t>(locate_point::kPositions.size());
  static constexpr std::uint8_t kOther = kNoOutput + 1;

  [[nodiscard]] const Other* OtherOf(std::size_t impl) const;
  void DropOther(std::size_t impl);

  std::array<std::uint8_t, ImplCount> answers_{MakeEmpty()};
  std::unique_ptr<std::vector<Other>> others_;  // made for the first run kept whole

  static constexpr std::array<std::uint8_t, ImplCount> MakeEmpty() {
    std::array<std::uint8_t, ImplCount> empty{};
    for (std::uint8_t& answer : empty) answer = kNoOutput;
    return empty;
  }
};

// Called as runs finish with the number done so far and the number in all.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

}  // namespace locate_score

#endif  // SCORE_RUN_RUN_RESULT_H
