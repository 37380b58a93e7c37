// The checks on what a part holds, on plain data.
#include "score/parts/part_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "locator/locator.h"
#include "score/parts/part_form.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

// The largest whole number every JSON reader keeps exactly.
constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53U;

// The variant is tried as a signed, then an unsigned whole number, so what is left must be a
// double. Its shortest text that reads back to the same value is at most 24 characters, so 32 hold
// it and the result's error code needs no look. The shorter of plain and exponent form is taken:
// 1e9 shows as "1e+09".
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
  // Bytes above '~' fail whether char is signed or not: as negative numbers they fall below ' ',
  // as positive ones they lie above '~'.
  const bool plain = text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
  return plain ? text : "another program";
}

// The words are taken from PositionWord rather than listed here, so a position added to kPositions
// is accepted without a change to this function.
bool IsExpectedAnswer(const std::string& expected) {
  return expected.empty() ||
         std::ranges::any_of(locate_point::kPositions,
                             [&](Position position) { return locate_point::PositionWord(position) == expected; });
}

// Nothing when `read` marks a run for each implementation and spells out as
// many runs as it marks kSpelledOut; else why not.
Expected<void> CheckMarks(const PartCase& read, const PartPlace& runsPlace) {
  // CheckCase indexes the marks by every implementation number below ImplCount, so their count
  // must be settled before its loop.
  if (read.marks.size() != ImplCount) {
    return Error(runsPlace.Shown() + " holds " + Plural(read.marks.size(), "run", "runs") +
                 ", not one for each implementation 0 to " + std::to_string(ImplCount - 1));
  }
  // CheckCase takes one spelled run for each such mark. With fewer runs than marks it would read
  // past the end of them; with more, the surplus would be dropped without a word.
  const auto spelledOut = static_cast<std::size_t>(std::count(read.marks.begin(), read.marks.end(), kSpelledOut));
  if (spelledOut != read.spelled.size()) {
    return Error(runsPlace.Shown() + " marks " + Plural(spelledOut, "run", "runs") + " spelled out but " +
                 std::to_string(read.spelled.size()) + " follow");
  }
  return {};
}

Expected<void> CheckPossible(const RunResult& run, const PartPlace& at);

// A run spelled out, at `at`, each of its numbers in range and its end one
// a run may have; or why not.
Expected<RunResult> CheckRun(PartRun run, const PartPlace& at) {
  // The size of the output held is the lower bound of the byte count read next, so it is limited
  // first.
  if (run.output.size() > kKeptOutput) {
    return Error(at.Shown() + "/output holds " + std::to_string(run.output.size()) + " bytes, more than the " +
                 std::to_string(kKeptOutput) + " a run keeps");
  }
  std::uint64_t bytes = 0;
  // The count written is at least the count held, so the subtraction below cannot wrap. With 5
  // bytes held, an outputBytes of 12 gives 7 dropped, and one of 3 is refused here.
  TRY_ASSIGN(bytes, WholeIn(run.outputBytes, run.output.size(), kOutputCap, PartPlace(at, "outputBytes")));
  const auto* wording = std::find_if(std::begin(kEndWordings), std::end(kEndWordings),
                                     [&](const EndWording& w) { return w.jsonName == run.end; });
  if (wording == std::end(kEndWordings)) return Error(at.Shown() + "/end is not a way a run ends");
  std::uint64_t code = 0;
  // This range only makes the cast to int lossless; which codes fit which end is left to
  // CheckPossible.
  TRY_ASSIGN(code, WholeIn(run.code, 0, 255, PartPlace(at, "code")));
  // Worked out before the output is moved into the result, after which its size could no longer be
  // relied on.
  const std::size_t dropped = static_cast<std::size_t>(bytes) - run.output.size();
  RunResult checked{std::move(run.output), wording->end, static_cast<int>(code), dropped};
  TRY(CheckPossible(checked, at));
  return checked;
}

// Nothing when a runner can make `run`, at `at`: a crash by a signal there
// is, no exit code for a run that was killed, an errno and no output for one
// not started, the first bytes of the output kept, and a run killed at the
// output cap having written up to it; else why not.
Expected<void> CheckPossible(const RunResult& run, const PartPlace& at) {
  const std::string code = PartPlace(at, "code").Shown() + " is " + std::to_string(run.code);
  const std::string bytes = PartPlace(at, "outputBytes").Shown() + " is " + std::to_string(run.OutputLength());
  const std::string_view words = WordingOf(run.end).words;
  switch (run.end) {
    case RunEnd::Signalled:
      if (run.code < 1 || run.code > kMaxSignal) {
        return Error(code + ", not a signal from 1 to " + std::to_string(kMaxSignal));
      }
      break;
    case RunEnd::TimedOut:
    // The cap's exact length is checked after the switch; here it shares only the rule on the code
    // with a timeout.
    case RunEnd::OutputCapped:
      if (run.code != 0) return Error(code + ", but a run " + std::string(words) + " has no exit code");
      break;
    case RunEnd::NotStarted:
      // A start that failed must say why, so here 0 is the one code refused, the reverse of a
      // killed run.
      if (run.code == 0) return Error(code + ", not the errno of a start that failed");
      if (run.OutputLength() != 0) return Error(bytes + ", but a run not started writes nothing");
      break;
    case RunEnd::Exited:
      break;
  }
  if (run.end == RunEnd::OutputCapped && run.OutputLength() != kOutputCap) {
    return Error(bytes + ", but a run is killed at the output cap only once it has written " +
                 std::to_string(kOutputCap) + " bytes");
  }
  // An output that fits must be held whole, and a longer one cut at exactly kKeptOutput bytes. If
  // 10 were written and the limit is above that, holding 4 is refused, since the output would then
  // have been cut short for no reason.
  const std::size_t kept = std::min(run.OutputLength(), kKeptOutput);
  if (run.output.size() != kept) {
    return Error(PartPlace(at, "output").Shown() + " holds " + std::to_string(run.output.size()) + " bytes of the " +
                 std::to_string(run.OutputLength()) + " written, not the first " + std::to_string(kept) +
                 " a run keeps");
  }
  return {};
}

}  // namespace

// Climbs to the root first and appends on the way back. From the root "PATH:3: " the member "runs"
// follows the blank directly, then "/2" and "/code" are added.
std::string PartPlace::Shown() const {
  if (in_ == nullptr) return std::string(text_);
  std::string shown = in_->Shown();
  if (!shown.ends_with(' ')) shown += '/';
  return shown + (isElement_ ? std::to_string(element_) : std::string(text_));
}

// Both whole kinds are brought to unsigned before comparing. A negative number is left out rather
// than cast, as -1 would become the largest unsigned value. A double is refused even without a
// fraction, so 3.0 does not pass for 3.
Expected<std::uint64_t> WholeIn(const PartNumber& number, std::uint64_t low, std::uint64_t high,
                                const PartPlace& where) {
  std::optional<std::uint64_t> whole;
  if (const auto* value = std::get_if<std::uint64_t>(&number)) whole = *value;
  if (const auto* value = std::get_if<std::int64_t>(&number); value != nullptr && *value >= 0) {
    whole = static_cast<std::uint64_t>(*value);
  }
  if (whole && *whole >= low && *whole <= high) return *whole;
  return Error(where.Shown() + " is " + Shown(number) + ", not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high));
}

Expected<std::string> Unescaped(std::string_view field, const PartPlace& where) {
  // An empty optional means an escape of another form; an empty field is still a value, so the two
  // must not be confused.
  std::optional<std::string> bytes = UnescapedField(field);
  if (!bytes) return Error(where.Shown() + R"( holds an escape other than \\ and \xhh)");
  return *std::move(bytes);
}

// The whole string has to match, version included. The program comes first, so a part of another
// build is reported as such before its form is looked at.
Expected<void> CheckWriter(const std::string& shown, const std::string& program, const PartNumber& partVersion) {
  const std::string ours = "locate-score " LOCATE_SCORE_VERSION;
  if (program != ours) {
    return Error(shown + " was written by " + Printable(program) + ", not by this " + ours +
                 ": write the parts again with it");
  }
  // WholeIn serves only as a yes or no: its own message is dropped, hence the empty place. Every
  // whole number from kPartVersion to kPassedOverVersion passes, both ends included.
  if (!WholeIn(partVersion, kPartVersion, kPassedOverVersion, PartPlace(""))) {
    return Error(shown + " is a part of version " + Shown(partVersion) + ", not this build's " +
                 std::to_string(kPartVersion) + " or " + std::to_string(kPassedOverVersion) +
                 ": write the parts again with it");
  }
  return {};
}

Expected<double> SecondsIn(const PartNumber& number, const PartPlace& where) {
  // The test for a finite value turns away NaN and infinity. A double that fails here is refused
  // by WholeIn too, and so reaches the last message.
  if (const double* seconds = std::get_if<double>(&number);
      seconds != nullptr && std::isfinite(*seconds) && *seconds >= 0 && *seconds <= kMaxPartSeconds) {
    return *seconds;
  }
  // Seconds written without a fraction arrive as whole numbers: 12 becomes 12.0. The limit of 1e9
  // is far below 2^53, so the conversion is exact.
  if (const auto whole = WholeIn(number, 0, static_cast<std::uint64_t>(kMaxPartSeconds), where)) {
    return static_cast<double>(*whole);
  }
  return Error(where.Shown() + " is " + Shown(number) + ", not a number of seconds from 0 to " +
               Shown(kMaxPartSeconds));
}

Expected<std::pair<TestCase, CaseRuns>> CheckCase(PartCase read, const PartPlace& where) {
  std::uint64_t line = 0;
  TRY_ASSIGN(line, WholeIn(read.line, 1, kMaxExact, PartPlace(where, "line")));
  if (!IsExpectedAnswer(read.expected)) {
    return Error(PartPlace(where, "expected").Shown() + " is not a position word nor empty");
  }
  // Named, not a temporary, because each place made from it in the loop keeps a pointer to it.
  const PartPlace runsPlace(where, "runs");
  TRY(CheckMarks(read, runsPlace));
  CaseRuns runs;
  // The next spelled run to take, moved on only at a kSpelledOut mark. If implementations 2 and 5
  // are so marked, 2 gets spelled[0] and 5 gets spelled[1].
  std::size_t next = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    const char mark = read.marks[impl];
    const PartPlace at(runsPlace, impl);
    if (const std::optional<Position> position = MarkedPosition(mark)) {
      runs.SetPosition(impl, position);
    } else if (mark == kNoOutputMark) {
      runs.SetPosition(impl, std::nullopt);
    } else if (mark != kSpelledOut) {
      return Error(at.Shown() + " is not a mark of a run");
    } else {
      RunResult run;
      TRY_ASSIGN(run, CheckRun(std::move(read.spelled[next++]), at));
      runs.Set(impl, std::move(run));
    }
  }
  TestCase testCase{read.name, read.file, static_cast<std::size_t>(line), read.input, read.expected};
  return std::pair{std::move(testCase), std::move(runs)};
}

// The checks go from the options to the case files to the cut, and the first difference is the one
// reported. Merge compares its very first part with itself, which passes.
Expected<void> CheckSameRun(const Part& part, const Part& first) {
  const PartHeader& mine = part.header;
  const PartHeader& theirs = first.header;
  const std::string versus = part.shown + " and " + first.shown;
  if (mine.each != theirs.each || mine.program != theirs.program || mine.timeout != theirs.timeout) {
    return Error(versus + " are parts of runs with different options (--each, --program, --timeout-ms)");
  }
  if (mine.programDigest != theirs.programDigest) {
    return Error(versus + " ran different builds of the --program " + EscapeInput(*mine.program) +
                 ": the digests of its file differ");
  }
  // TakeHead empties a part's file list only after this check and leaves the first part's alone,
  // so `first` must be the part that still has its list.
  if (mine.fingerprint != theirs.fingerprint || mine.files != theirs.files || mine.items != theirs.items) {
    return Error(versus + " are parts of runs over different case files");
  }
  if (mine.probes.exposes.size() != theirs.probes.exposes.size()) {
    return Error(versus + " are parts of runs with different numbers of probes: write the parts again");
  }
  // TakeHead sizes its table of places by the first part's count and indexes it by part number
  // once this has passed.
  if (mine.parts != theirs.parts) {
    return Error(versus + " are parts of runs cut into different numbers of parts (" + std::to_string(mine.parts) +
                 " and " + std::to_string(theirs.parts) + ")");
  }
  return {};
}

std::string GivenTwice(const Part& earlier, const Part& later) {
  return "part " + std::to_string(later.header.part) + " of " + std::to_string(later.header.parts) +
         " given twice: " + earlier.shown + " and " + later.shown;
}

// Needs at least one part, and the sorting: it puts equal numbers side by side and lets the second
// loop stop at the first gap. Parts 1 and 3 of 3 stop it at 2, which is named missing; parts 1 and
// 2 of 3 leave 3; all three leave 4, above the count. Only the lowest missing part is named.
Expected<void> CheckCoverage(std::span<const Part> parts) {
  const unsigned count = parts.front().header.parts;
  const std::string of = " of " + std::to_string(count);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].header.part == parts[i - 1].header.part) return Error(GivenTwice(parts[i - 1], parts[i]));
  }
  unsigned expected = 1;
  for (const Part& part : parts) {
    if (part.header.part != expected) break;
    ++expected;
  }
  if (expected <= count) return Error("part " + std::to_string(expected) + of + " is missing");
  return {};
}

// Counts what was read, so it has to follow the reading of the body. The items of a run are files
// with --each and cases without, and the count held is chosen to match.
Expected<void> CheckSize(const Part& part) {
  const PartHeader& header = part.header;
  const std::size_t held = header.each ? part.content.files.size() : part.content.cases;
  const ItemRange range = PartItems(header.items, header.part, header.parts);
  const std::size_t size = range.end - range.begin;
  if (held == size) return {};
  const std::string items = header.each ? "files" : "cases";
  return Error(part.shown + " holds " + std::to_string(held) + " " + items + ", but part " +
               std::to_string(header.part) + " of " + std::to_string(header.parts) + " of a run of " +
               std::to_string(header.items) + " holds " + std::to_string(size));
}

// Looking at one part's fingerprint is enough, as CheckSameRun has already found the others equal
// to it.
Expected<void> CheckFingerprint(const Part& first, const std::string& computed) {
  if (computed == first.header.fingerprint) return {};
  return Error("the parts hold " + std::string(first.header.each ? "files" : "cases") +
               " other than those of the run they were cut from: write the parts again");
}

// Unlike the run's fingerprint, this one belongs to a single part, so the message can name the
// part that differs.
Expected<void> CheckLines(const Part& part) {
  if (part.content.lines.Text() == part.header.linesFingerprint) return {};
  return Error(part.shown + " holds lines other than those it was written with: write the parts again");
}

}  // namespace locate_score
