// What a part of a run may hold, checked as it is read: every number in its
// range, every case with one run of each implementation, each part against
// this build, and the parts against each other and against the cases they
// hold.
#ifndef SCORE_PARTS_PART_CHECKS_H
#define SCORE_PARTS_PART_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "score/cases/case_file.h"
#include "score/parts/part_reader.h"
#include "score/run/run_result.h"
#include "score/scoring/analysis.h"
#include "score/util/expected.h"
#include "score/util/limits.h"

namespace locate_score {

inline constexpr std::uint64_t kMaxItems = std::uint64_t{1} << 40U;  // PartItems cannot overflow below it
inline constexpr double kMaxPartSeconds = 1e9;
inline constexpr std::uint64_t kEveryFaulty = (std::uint64_t{1} << (ImplCount - 1)) - 1;

// A number as a reader found it: whole, signed or not, or with a fraction or
// exponent.
using PartNumber = std::variant<std::int64_t, std::uint64_t, double>;

// Where a value lies in a part, as a message names it ("PATH:3: runs/2/code"):
// a root and the members and elements below it, joined by '/' but after a
// root that ends in a blank, written out only when a message needs it, so
// that reading a value builds no string. A place lives no longer than the
// place it is in and the text of its root.
class PartPlace {
 public:
  explicit PartPlace(std::string_view root) : text_(root) {}
  PartPlace(const PartPlace& in, std::string_view member) : in_(&in), text_(member) {}
  PartPlace(const PartPlace& in, std::size_t element) : in_(&in), element_(element), isElement_(true) {}

  [[nodiscard]] std::string Shown() const;

 private:
  const PartPlace* in_ = nullptr;
  std::string_view text_;  // the root, or the member's name
  std::size_t element_ = 0;
  bool isElement_ = false;
};

// `number` if it is whole and from `low` to `high`; else why not, `where`
// naming it.
[[nodiscard]] Expected<std::uint64_t> WholeIn(const PartNumber& number, std::uint64_t low, std::uint64_t high,
                                              const PartPlace& where);

// The bytes of a field, its escapes undone; or why not, `where` naming it.
[[nodiscard]] Expected<std::string> Unescaped(std::string_view field, const PartPlace& where);

// Nothing when `program` ("locate-score 1.2.0") and `partVersion`, as the
// part named `shown` gives them, are this build's; else why not.
[[nodiscard]] Expected<void> CheckWriter(const std::string& shown, const std::string& program,
                                         const PartNumber& partVersion);

// The seconds a part's runs took, from 0 to kMaxPartSeconds; or why not.
[[nodiscard]] Expected<double> SecondsIn(const PartNumber& number, const PartPlace& where);

// One run of a case spelled out, as read.
struct PartRun {
  std::string output;
  PartNumber outputBytes;
  std::string end;  // as the JSON report names it
  PartNumber code;
};

// The case at `where` and its runs, as read: a mark for each implementation
// in order, and the runs marked kSpelledOut, in order.
struct PartCase {
  std::string name;
  std::string file;
  PartNumber line;  // from 1 to 2^53, which every reader of JSON keeps exactly
  std::string input;
  std::string expected;
  std::string_view marks;
  std::vector<PartRun> spelled;
};

// A case and its runs: a mark for each implementation 0 to 13, a run spelled
// out for each kSpelledOut, each number in range, the expected answer a
// position word or none; or why not.
[[nodiscard]] Expected<std::pair<TestCase, CaseRuns>> CheckCase(PartCase read, const PartPlace& where);

// Nothing when `part` is of the same run as `first`, with the same options,
// case files, number of probes and number of parts; else why not.
[[nodiscard]] Expected<void> CheckSameRun(const Part& part, const Part& first);

// Why `earlier` and `later`, given in that order, cannot both be merged:
// "part 1 of 2 given twice: A and B".
[[nodiscard]] std::string GivenTwice(const Part& earlier, const Part& later);

// Nothing when each part 1 to N is there once, `parts` sorted by part number;
// else which is missing or given twice.
[[nodiscard]] Expected<void> CheckCoverage(std::span<const Part> parts);

// Nothing when `part` holds as many items as its place in the run gives it.
[[nodiscard]] Expected<void> CheckSize(const Part& part);

// Nothing when `computed`, the fingerprint of what the parts hold, is the
// one `first` carries; else why not.
[[nodiscard]] Expected<void> CheckFingerprint(const Part& first, const std::string& computed);

// Nothing when the lines `part` holds after its header are those it was
// written with, by their fingerprint; else why not.
[[nodiscard]] Expected<void> CheckLines(const Part& part);

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_CHECKS_H
