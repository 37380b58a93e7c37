// The checks on what a part holds, on plain data.
#include "score/reports/part_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "locator/locator.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

// The largest whole number every JSON reader keeps exactly.
constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53U;

// A double goes through std::to_chars, whose shortest form that reads back to the same value has
// at most 24 characters, so 32 hold it and its result needs no check. The text has no closing
// zero, hence the string ends at written.ptr. 1e9 comes out as 1e+09.
std::string Shown(const PartNumber& number) {
  if (const auto* whole = std::get_if<std::int64_t>(&number)) return std::to_string(*whole);
  if (const auto* whole = std::get_if<std::uint64_t>(&number)) return std::to_string(*whole);
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.begin(), text.end(), std::get<double>(number));
  return {text.begin(), written.ptr};
}

std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// `text` if it is short and printable ASCII, which a message can show as it is.
std::string Printable(const std::string& text) {
  const bool plain = text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
  return plain ? text : "another program";
}

// Counts through the positions as numbers, here and in RunMark, so the values of Position must run
// from 0 without a gap and Error must stay the last: a position after it would be refused here and
// spelled out there.
bool IsExpectedAnswer(const std::string& expected) {
  if (expected.empty()) return true;
  for (int position = 0; position <= static_cast<int>(Position::Error); ++position) {
    if (locate_point::PositionWord(static_cast<Position>(position)) == expected) return true;
  }
  return false;
}

}  // namespace

ItemRange PartItems(std::size_t items, unsigned part, unsigned parts) {
  // Both ends use the same rounded-down formula, so a part ends where the next begins and no item
  // is lost or held twice: 10 items in 3 parts give 0-3, 3-6 and 6-10. Multiplying before dividing
  // keeps the sizes even. `part` counts from 1, as 0 would wrap around in part - 1.
  return {items * (part - 1) / parts, items * part / parts};
}

std::string PartPlace::Shown() const {
  if (in_ == nullptr) return std::string(text_);
  // Climbs to the root first and adds its own step on the way back: root "P:3: ", then runs, 2 and
  // code give "P:3: runs/2/code".
  std::string shown = in_->Shown();
  if (!shown.ends_with(' ')) shown += '/';
  return shown + (isElement_ ? std::to_string(element_) : std::string(text_));
}

Expected<std::uint64_t> WholeIn(const PartNumber& number, std::uint64_t low, std::uint64_t high,
                                const PartPlace& where) {
  // Either integer alternative will do, as 5 may arrive signed or unsigned. A negative number or a
  // double leaves `whole` empty and is refused, even a double such as 3.0.
  std::optional<std::uint64_t> whole;
  if (const auto* value = std::get_if<std::uint64_t>(&number)) whole = *value;
  if (const auto* value = std::get_if<std::int64_t>(&number); value != nullptr && *value >= 0) {
    whole = static_cast<std::uint64_t>(*value);
  }
  if (whole && *whole >= low && *whole <= high) return *whole;
  return Error(where.Shown() + " is " + Shown(number) + ", not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high));
}

Expected<void> CheckWriter(const PartHeader& header) {
  const std::string ours = "locate-score " LOCATE_SCORE_VERSION;
  if (header.program != ours) {
    return Error(header.path + " was written by " + Printable(header.program) + ", not by this " + ours +
                 ": write the parts again with it");
  }
  // With low and high both kPartVersion this is a test for equality that works for any alternative
  // of PartNumber. The place is blank because the error of WholeIn is dropped for the one below.
  if (!WholeIn(header.partVersion, kPartVersion, kPartVersion, PartPlace(""))) {
    return Error(header.path + " is a part of version " + Shown(header.partVersion) + ", not this build's " +
                 std::to_string(kPartVersion) + ": write the parts again with it");
  }
  return {};
}

Expected<PartOriginRead> CheckHeader(const PartHeader& header) {
  // Comes before the ranges, so that a part of another build is reported as such and not by
  // whichever of its numbers falls out of range.
  if (const Expected<void> writer = CheckWriter(header); !writer) return Error(writer.error());
  const std::string at = header.path + ":1: ";
  const PartPlace nowhere("");
  // `parts` is checked before `part` because it is the upper bound of `part`. Its lower bound of 1
  // also keeps PartItems from dividing by zero.
  const auto parts = WholeIn(header.parts, 1, kMaxParts, PartPlace(at + "parts"));
  if (!parts) return Error(parts.error());
  const auto part = WholeIn(header.part, 1, *parts, PartPlace(at + "part"));
  if (!part) return Error(part.error());
  const auto items = WholeIn(header.items, 0, kMaxItems, PartPlace(at + "items"));
  if (!items) return Error(items.error());
  PartOriginRead origin{static_cast<unsigned>(*part), static_cast<unsigned>(*parts), static_cast<std::size_t>(*items),
                        0, std::nullopt, {}};
  // Seconds may be a fraction or whole, and WholeIn refuses doubles, so each form has its own
  // branch: 12.5 takes the first, 12 the second. `nowhere` serves since a failure gets its own
  // message.
  const double* seconds = std::get_if<double>(&header.seconds);
  const auto wholeSeconds = WholeIn(header.seconds, 0, static_cast<std::uint64_t>(kMaxPartSeconds), nowhere);
  if (seconds != nullptr && std::isfinite(*seconds) && *seconds >= 0 && *seconds <= kMaxPartSeconds) {
    origin.seconds = *seconds;
  } else if (wholeSeconds) {
    origin.seconds = static_cast<double>(*wholeSeconds);
  } else {
    return Error(at + "seconds is " + Shown(header.seconds) + ", not a number of seconds from 0 to " +
                 Shown(kMaxPartSeconds));
  }
  // A timeout belongs to a --program run: both are given or neither is.
  if (header.runProgram.has_value() != header.timeoutMs.has_value()) {
    return Error(at + "options/timeoutMs is " + (header.runProgram ? "missing from a --program run" : "given without a --program") +
                 ": write the parts again");
  }
  if (header.timeoutMs) {
    const auto timeout = WholeIn(*header.timeoutMs, 1, kMaxTimeoutMs, PartPlace(at + "options/timeoutMs"));
    if (!timeout) return Error(timeout.error());
    origin.timeoutMs = static_cast<std::int64_t>(*timeout);
  }
  // Tested before the reserve below, so that the list's length is bounded before memory is set
  // aside for it.
  if (header.probeExposes.size() > kMaxProbes) {
    return Error(at + "probeExposes holds more than " + std::to_string(kMaxProbes) + " probes");
  }
  // Needs a name of its own: PartPlace keeps only a view of its root, and `probes` is used through
  // the whole loop. The places above can be built on temporaries because they end with the same
  // statement.
  const std::string probesAt = at + "probeExposes";
  const PartPlace probes(probesAt);
  origin.probeExposes.reserve(header.probeExposes.size());
  for (std::size_t i = 0; i < header.probeExposes.size(); ++i) {
    // A mask has one bit for each of ImplCount - 1 implementations, so with 14 of them the highest
    // value taken is 8191, all 13 low bits set.
    const auto mask = WholeIn(header.probeExposes[i], 0, kEveryFaulty, PartPlace(probes, i));
    if (!mask) return Error(mask.error());
    origin.probeExposes.push_back(static_cast<ExposureMask>(*mask));
  }
  return origin;
}

char RunMark(const RunResult& run) {
  // A letter or kNoOutputMark carries no end, code or count of dropped bytes, so a run gets one
  // only when these are Exited, 0 and 0, else CheckCase could not rebuild it. Output cut short is
  // spelled out even if what was kept reads as a position word.
  if (run.end != RunEnd::Exited || run.code != 0 || run.droppedBytes != 0) return kSpelledOut;
  if (run.output.empty()) return kNoOutputMark;
  for (int position = 0; position <= static_cast<int>(Position::Error); ++position) {
    if (locate_point::PositionWord(static_cast<Position>(position)) == run.output) {
      // Position 2 becomes 'c', which CheckCase turns back with mark - 'a'.
      return static_cast<char>('a' + position);
    }
  }
  return kSpelledOut;
}

Expected<std::pair<TestCase, CaseRuns>> CheckCase(PartCase read, const PartPlace& where) {
  const auto line = WholeIn(read.line, 1, kMaxExact, PartPlace(where, "line"));
  if (!line) return Error(line.error());
  if (!IsExpectedAnswer(read.expected)) {
    return Error(PartPlace(where, "expected").Shown() + " is not a position word nor empty");
  }
  const PartPlace runsPlace(where, "runs");
  // Must come before the loop, which indexes the marks by implementation without a further check.
  if (read.marks.size() != ImplCount) {
    return Error(runsPlace.Shown() + " holds " + Plural(read.marks.size(), "run", "runs") +
                 ", not one for each implementation 0 to " + std::to_string(ImplCount - 1));
  }
  // Equal counts are what keeps `next` within `spelled` in the loop below, and they leave no
  // spelled-out run unused.
  const auto spelledOut = static_cast<std::size_t>(std::count(read.marks.begin(), read.marks.end(), kSpelledOut));
  if (spelledOut != read.spelled.size()) {
    return Error(runsPlace.Shown() + " marks " + Plural(spelledOut, "run", "runs") + " spelled out but " +
                 std::to_string(read.spelled.size()) + " follow");
  }
  constexpr char kLastLetter = static_cast<char>('a' + static_cast<int>(Position::Error));
  CaseRuns runs;
  std::size_t next = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    const char mark = read.marks[impl];
    const PartPlace at(runsPlace, impl);
    if (mark >= 'a' && mark <= kLastLetter) {
      runs.SetPosition(impl, static_cast<Position>(mark - 'a'));
      continue;
    }
    if (mark == kNoOutputMark) {
      runs.SetPosition(impl, std::nullopt);
      continue;
    }
    if (mark != kSpelledOut) return Error(at.Shown() + " is not a mark of a run");
    // `next` moves only at a kSpelledOut mark: with marks starting "b*-*", implementation 1 takes
    // spelled[0] and implementation 3 takes spelled[1].
    PartRun& run = read.spelled[next++];
    if (run.output.size() > kKeptOutput) {
      return Error(at.Shown() + "/output holds " + std::to_string(run.output.size()) + " bytes, more than the " +
                   std::to_string(kKeptOutput) + " a run keeps");
    }
    // The lower bound is the size of the output kept, so the subtraction for `dropped` cannot
    // wrap: 150 bytes written with 100 kept give 50 dropped.
    const auto bytes = WholeIn(run.outputBytes, run.output.size(), kMaxExact, PartPlace(at, "outputBytes"));
    if (!bytes) return Error(bytes.error());
    const auto* wording = std::find_if(std::begin(kEndWordings), std::end(kEndWordings),
                                       [&](const EndWording& w) { return w.jsonName == run.end; });
    if (wording == std::end(kEndWordings)) return Error(at.Shown() + "/end is not a way a run ends");
    const auto code = WholeIn(run.code, 0, 255, PartPlace(at, "code"));
    if (!code) return Error(code.error());
    // Taken before the next line moves the output out of `run`, after which its size can no longer
    // be relied on.
    const std::size_t dropped = static_cast<std::size_t>(*bytes) - run.output.size();
    runs.Set(impl, {std::move(run.output), wording->end, static_cast<int>(*code), dropped});
  }
  TestCase testCase{std::move(read.name), std::move(read.file), static_cast<std::size_t>(*line),
                    std::move(read.input), std::move(read.expected)};
  return std::pair{std::move(testCase), std::move(runs)};
}

Expected<void> CheckSameRun(const PartHeader& part, const PartOriginRead& mine, const PartHeader& first,
                            const PartOriginRead& theirs) {
  const std::string versus = part.path + " and " + first.path;
  // Timeouts are compared as checked numbers, not as the header's PartNumber: a variant holding 5
  // signed differs from one holding 5 unsigned. The same goes for items, probe masks and parts
  // below.
  if (part.each != first.each || part.runProgram != first.runProgram || mine.timeoutMs != theirs.timeoutMs) {
    return Error(versus + " are parts of runs with different options (--each, --program, --timeout-ms)");
  }
  if (part.fingerprint != first.fingerprint || part.files != first.files || mine.items != theirs.items) {
    return Error(versus + " are parts of runs over different case files");
  }
  if (mine.probeExposes != theirs.probeExposes) {
    return Error(versus + " are parts of runs whose probes exposed different implementations");
  }
  if (mine.parts != theirs.parts) {
    return Error(versus + " are parts of runs cut into different numbers of parts (" + std::to_string(mine.parts) +
                 " and " + std::to_string(theirs.parts) + ")");
  }
  return {};
}

Expected<void> CheckCoverage(std::span<const PartHeader* const> headers, std::span<const PartOriginRead* const> parts) {
  // `parts` must not be empty, and each header must stand at the index of its part. The first
  // part's count speaks for all, which holds once CheckSameRun has passed them.
  const unsigned count = parts.front()->parts;
  const std::string of = " of " + std::to_string(count);
  // Repeats are neighbours in sorted order and must be found first: in 1, 2, 2, 3 the loop below
  // would stop at the second 2 and call part 3 missing.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i]->part == parts[i - 1]->part) {
      return Error("part " + std::to_string(parts[i]->part) + of + " given twice: " + headers[i - 1]->path + " and " +
                   headers[i]->path);
    }
  }
  // Ends as the lowest number not found: 1, 2, 4 of 4 stop at 3, while a full set leaves it at
  // count + 1.
  unsigned expected = 1;
  for (const PartOriginRead* part : parts) {
    if (part->part != expected) break;
    ++expected;
  }
  if (expected <= count) return Error("part " + std::to_string(expected) + of + " is missing");
  return {};
}

Expected<void> CheckSize(const PartHeader& header, const PartOriginRead& part, std::size_t held) {
  // A part may rightly be empty when there are fewer items than parts: 2 items in 3 parts give
  // part 1 the range 0-0, so it must hold none.
  const ItemRange range = PartItems(part.items, part.part, part.parts);
  const std::size_t size = range.end - range.begin;
  if (held == size) return {};
  const std::string items = header.each ? "files" : "cases";
  return Error(header.path + " holds " + std::to_string(held) + " " + items + ", but part " +
               std::to_string(part.part) + " of " + std::to_string(part.parts) + " of a run of " +
               std::to_string(part.items) + " holds " + std::to_string(size));
}

Expected<void> CheckFingerprint(const PartHeader& first, const std::string& computed) {
  // One header is enough, since CheckSameRun refuses parts whose fingerprints differ.
  if (computed == first.fingerprint) return {};
  return Error("the parts hold " + std::string(first.each ? "files" : "cases") +
               " other than those of the run they were cut from: write the parts again");
}

}  // namespace locate_score
