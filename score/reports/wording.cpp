// The shared words of the reports.
#include "score/reports/wording.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "score/util/hex.h"

#include "score/reports/locator_checks.h"

namespace locate_score {

namespace {

// Compared with both the kept bytes and the full length: 40 bytes may still be shown without
// quotes, while a length of 41 makes Quote add the byte count.
constexpr std::size_t kShownOutput = 40;  // bytes of an odd output quoted in full
// Bit 0 is the run whose answer the wrong-case words report as the reference's, so a full row has
// ImplCount bits set. The value is held in 16 bits, so ImplCount may be at most 16; beyond that
// the upper bits would be lost and the comparison in MatrixMarks would no longer mean every run.
constexpr std::uint16_t kEveryRun = (1U << ImplCount) - 1;  // bit N for implementation N

std::string Quote(const std::string& output, std::size_t length);
char MarkOf(const CaseScore& row, RunEnd end, int code, std::size_t impl);
char MarkOfRuns(const CaseScore& row, const CaseRuns& runs, std::uint16_t notMade, std::size_t impl);

}  // namespace

// The search result is dereferenced directly, so kEndWordings must hold an entry for every RunEnd;
// a new enumerator needs its entry there as well as a case in DescribeEnd. The reference returned
// points into that table.
const EndWording& WordingOf(RunEnd end) {
  return *std::find_if(std::begin(kEndWordings), std::end(kEndWordings),
                       [end](const EndWording& wording) { return wording.end == end; });
}

// An exit with status 0 gives an empty string, which DescribeAnswer takes to mean that there is
// nothing to add. What `code` means depends on `end`: an exit status, a signal number or an errno
// value.
std::string DescribeEnd(const RunResult& run) {
  std::string words(WordingOf(run.end).words);
  switch (run.end) {
    case RunEnd::Exited: return run.code == 0 ? "" : words + " " + std::to_string(run.code);
    case RunEnd::Signalled:
      // strsignal, like strerror below, may return a buffer that a later call overwrites, so its
      // text is copied into the result at once.
      return words + " " + std::to_string(run.code) + " (" + strsignal(run.code) + ")";
    case RunEnd::TimedOut:
    case RunEnd::OutputCapped: return words;
    case RunEnd::NotStarted:
      // The runner's mark of a run whose worker process was lost before it filed the result.
      if (run.code == ECANCELED) return words + ": lost with its worker process";
      return words + ": " + std::strerror(run.code);
  }
  return {};  // not reached: every end is named above
}

std::string DescribeAnswer(const RunResult& run) {
  const std::string& output = run.output;
  // Only capitals and '-' may stand without quotes. "AB-C" is shown as it is, while "AB" followed
  // by a newline becomes "AB\n" in quotes, so a stray byte that fails a comparison can be seen.
  const bool plain = !output.empty() && output.size() <= kShownOutput &&
                     std::all_of(output.begin(), output.end(),
                                 [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; });
  // Zero length is tested first, so an empty output reads as kNothing and not as a pair of quotes.
  // Plain bytes with some dropped after them still go through Quote, which is given the run's
  // OutputLength and not just the size of what was kept.
  const std::string answer = run.OutputLength() == 0 ? std::string(kNothing)
                             : plain && run.droppedBytes == 0 ? output
                                                              : Quote(output, run.OutputLength());
  const std::string end = DescribeEnd(run);
  return end.empty() ? answer : answer + ", " + end;
}

// An empty expectation gets the same word as an empty output in DescribeAnswer, so the two halves
// of ExpectedAndSaid can be compared by eye. The result is a view, not a copy: use it while the
// test case lives.
std::string_view ExpectedAnswer(const TestCase& testCase) {
  return testCase.Expected().empty() ? kNothing : std::string_view(testCase.Expected());
}

// The file name goes in unescaped, as do both names in CaseAt. Text bound for a terminal takes
// TerminalPlace or TerminalCaseAt, which pass the names through EscapeInput.
std::string Place(const TestCase& testCase) {
  return testCase.File() + ":" + std::to_string(testCase.Line());
}

std::string CaseAt(const TestCase& testCase) { return testCase.Name() + " at " + Place(testCase); }

std::string TerminalPlace(const TestCase& testCase) {
  return EscapeInput(testCase.File()) + ":" + std::to_string(testCase.Line());
}

std::string TerminalCaseAt(const TestCase& testCase) {
  return EscapeInput(testCase.Name()) + " at " + TerminalPlace(testCase);
}

std::string ExpectedAndSaid(const TestCase& testCase, const RunResult& reference) {
  return "expected " + std::string(ExpectedAnswer(testCase)) + ", the reference said " + DescribeAnswer(reference);
}

std::string WrongCaseWords(const TestCase& testCase, const RunResult& reference) {
  const std::string input = testCase.Input().empty() ? "no input" : "input " + EscapeInput(testCase.Input());
  return input + ", " + ExpectedAndSaid(testCase, reference);
}

// Gives the same words as a row of WriteWrongCases in the text report, less the indent; the row is
// put together there from the same two calls, so a change of the punctuation here has to be made
// there too.
std::string WrongCaseLine(const TestCase& testCase, const RunResult& reference) {
  return TerminalCaseAt(testCase) + ": " + WrongCaseWords(testCase, reference);
}

std::string NoCaseExposes(std::string_view who) { return "no valid case exposes " + std::string(who); }

std::string CheckSwitchedOff(int impl) {
  return "the " + std::string(CheckName(impl)) + " check switched off, as if it had failed";
}

std::string SurvivorWords(int impl) {
  return CheckSwitchedOff(impl) + ", gives the expected answer to every valid case";
}

// The case count is the number of rows in the score, wrong cases included. The last part appears
// only when IncompleteWords has something to say, so a complete score ends at the wrong count.
std::string SummaryLine(const Score& score) {
  const std::size_t count = score.cases.size();
  std::string line = "exposed " + std::to_string(score.exposedCount) + " of " +
                     std::to_string(FaultyCount) + " faulty implementations · " +
                     std::to_string(count) + (count == 1 ? " case, " : " cases, ") +
                     std::to_string(score.wrongCount) + " wrong";
  const std::string incomplete = IncompleteWords(score);
  return incomplete.empty() ? line : line + " · " + incomplete;
}

// A file counts as not scored when its error text is non-empty: three files, one with an error,
// give "3 files, 1 not scored for errors".
std::string EachSummaryLine(std::span<const FileResults> files) {
  const auto failed = std::count_if(files.begin(), files.end(),
                                    [](const FileResults& file) { return !file.error.empty(); });
  return std::to_string(files.size()) + (files.size() == 1 ? " file, " : " files, ") +
         std::to_string(failed) + " not scored for errors";
}

std::string NothingRunWords(std::size_t errors) {
  return "nothing run: " + std::to_string(errors) + " error" + (errors == 1 ? "" : "s") + " in the case files";
}

std::string_view CaseErrorTitle(const CaseError& error) {
  return error.line == 0 ? "unreadable case file" : "malformed case";
}

// Empty for a complete score, which SummaryLine relies on. It is also empty if IsComplete says no
// while all three counts below are zero, so a new cause of incompleteness needs its own call of
// `add` to be seen in the summary.
std::string IncompleteWords(const Score& score) {
  if (IsComplete(score)) return {};
  std::string words;
  // Skips zero counts, and whichever part comes first gets the "incomplete: " prefix. Counts of 2,
  // 0 and 1 give "incomplete: 2 runs not made, 1 probe differing between parts".
  const auto add = [&](std::size_t count, std::string_view one, std::string_view many, std::string_view what) {
    if (count == 0) return;
    words.append(words.empty() ? "incomplete: " : ", ").append(std::to_string(count)).append(" ");
    words.append(count == 1 ? one : many).append(what);
  };
  add(score.notMadeCount, "run", "runs", " not made");
  add(score.probesNotMade, "probe", "probes", " with runs not made");
  add(score.probesDiffering, "probe", "probes", " differing between parts");
  return words;
}

// No lines when there is no review of the program's runs. `cases` must be the same cases, in the
// same order, as the review was made on, since the disagreement names its case by index.
std::vector<std::string> ProgramRunsLines(const std::optional<RunsReview>& program,
                                          std::span<const TestCase> cases) {
  std::vector<std::string> lines;
  if (!program) return lines;
  if (program->sharingCases > 0) {
    lines.push_back("runs shared: " + std::to_string(program->runsMade) + " runs for " +
                    std::to_string(cases.size()) + " cases, " + std::to_string(program->sharingCases) + " of which took the runs of an earlier case with the same input (--no-share-runs runs each case)");
  }
  if (const std::optional<Disagreement>& differs = program->disagreement) {
    lines.push_back("the program is not deterministic: implementation " + std::to_string(differs->impl) +
                    " gave " + DescribeAnswer(differs->earlier) + ", then " + DescribeAnswer(differs->later) +
                    ", for the input of " + TerminalCaseAt(cases[differs->testCase]));
  }
  return lines;
}

std::string MoreCases(std::size_t count) {
  return "and " + std::to_string(count) + (count == 1 ? " case" : " cases") + " more";
}

std::string MoreCasesInJson(std::size_t count) { return MoreCases(count) + "; " + std::string(kEveryCaseIn); }

std::string MoreErrorsOnStandardError(std::size_t count) {
  return "and " + std::to_string(count) + (count == 1 ? " error" : " errors") + " more; " + std::string(kEveryErrorIn);
}

// Gathers the runs that never started under the words of their reason, reasons in the order first
// met. If 2 and 5 share one reason and 7 has another, the text is "implementations 2 5: ...;
// implementation 7: ...". Implementation 0 is included, unlike in the matrix. The text is empty
// for a wrong case, whose verdict stops the loop before its first pass.
std::string DescribeNotMade(const CaseScore& row, const CaseRuns& runs) {
  struct Reason {
    std::string words;
    std::vector<std::size_t> impls;
  };
  std::vector<Reason> reasons;
  for (std::size_t impl = 0; impl < ImplCount && row.verdict != CaseVerdict::Wrong; ++impl) {
    if (runs[impl].end != RunEnd::NotStarted) continue;
    const std::string words = DescribeEnd(runs[impl]);
    auto reason = std::find_if(reasons.begin(), reasons.end(),
                               [&](const Reason& r) { return r.words == words; });
    // The iterator is taken anew from insert, because growing the vector may invalidate the old
    // one.
    if (reason == reasons.end()) reason = reasons.insert(reasons.end(), {words, {}});
    reason->impls.push_back(impl);
  }
  std::string text;
  for (const Reason& reason : reasons) {
    if (!text.empty()) text += "; ";
    text += reason.impls.size() == 1 ? "implementation" : "implementations";
    for (const std::size_t impl : reason.impls) {
      text += ' ';
      text += std::to_string(impl);
    }
    text += ": ";
    text += reason.words;
  }
  return text;
}

std::string MinExposedMet(int minExposed) { return "--min-exposed " + std::to_string(minExposed) + " is met"; }

std::string UndecidedWords(std::size_t notMade) {
  return "undecided: " + std::to_string(notMade) + (notMade == 1 ? " run" : " runs") + " of it not made";
}

char MatrixMark(const CaseScore& row, const RunResult& run, std::size_t impl) {
  return MarkOf(row, run.end, run.code, impl);
}

// Works out the not-made mask on each call, which is fine for a single mark; for a whole row
// MatrixMarks does so at most once.
char MatrixMark(const CaseScore& row, const CaseRuns& runs, std::size_t impl) {
  return MarkOfRuns(row, runs, runs.EndedMask(RunEnd::NotStarted), impl);
}

// Gives the same marks as MatrixMark for each implementation, but reads the masks first so that
// most work on single runs is avoided. Element 0 stays a null character, since implementation 0
// has no column: readers must start at 1.
std::array<char, ImplCount> MatrixMarks(const CaseScore& row, const CaseRuns& runs) {
  const std::uint16_t marked = runs.MarkedMask();
  std::array<char, ImplCount> marks{};
  if (marked == kEveryRun && row.verdict == CaseVerdict::Valid) {
    // Every run exited with status 0: each gave a wrong answer or the right one.
    for (std::size_t impl = 1; impl < ImplCount; ++impl) marks[impl] = row.exposes[impl] ? 'x' : '.';
    return marks;
  }
  // With every run marked, this point is reached only for a wrong or unscored case, and no run can
  // be missing, so the second mask need not be built.
  const std::uint16_t notMade = marked == kEveryRun ? 0 : runs.EndedMask(RunEnd::NotStarted);
  for (std::size_t impl = 1; impl < ImplCount; ++impl) {
    // A set bit already tells that the run exited with status 0, so its result is not looked up.
    // With only bit 3 clear, implementation 3 alone goes through MarkOfRuns.
    marks[impl] = (marked & (1U << impl)) != 0 ? MarkOf(row, RunEnd::Exited, 0, impl)
                                               : MarkOfRuns(row, runs, notMade, impl);
  }
  return marks;
}

// 'x' and '-' are added by hand because they come from the answer and the verdict, not from an
// entry of kEndWordings. MarkOf writes 'N' itself, so the legend holds only while the table's
// entry for NotStarted has that mark.
std::string MatrixLegend(std::string_view separator) {
  std::string legend = "x wrong answer";
  for (const EndWording& wording : kEndWordings) {
    legend += std::string(separator) + wording.mark + " " + std::string(wording.legend);
  }
  return legend + std::string(separator) + "- wrong case";
}

// The analysis names cases by index into `cases`, so both must come from the same scoring. Names
// go in unescaped; WriteTextReport escapes each line's text as it prints it.
std::vector<AnalysisLine> AnalysisLines(std::span<const TestCase> cases, const Score& score,
                                        const Analysis& analysis) {
  const auto list = [](const auto& items, const auto& describe, std::string_view separator) {
    std::string text;
    for (const auto& item : items) {
      if (!text.empty()) text += separator;
      text += describe(item);
    }
    return text.empty() ? std::string("none") : text;
  };
  const auto name = [&](std::size_t index) { return cases[index].Name(); };
  const auto numbers = [](const std::vector<int>& impls, std::string_view separator) {
    std::string text;
    for (const int impl : impls) text += (text.empty() ? "" : std::string(separator)) + std::to_string(impl);
    return text;
  };

  const std::size_t valid = ValidCount(score);
  // An empty set stays "none"; otherwise the size is put in front, as in "3 of 12 valid cases: "
  // and then the names.
  std::string smallest = list(analysis.smallestSet, name, ", ");
  if (!analysis.smallestSet.empty()) {
    smallest = std::to_string(analysis.smallestSet.size()) + " of " + std::to_string(valid) +
               " valid cases: " + smallest;
  }
  return {
      {"cases that expose nothing", list(analysis.exposingNothing, name, ", ")},
      {"redundant cases", list(analysis.redundant,
                         [&](const RedundantCase& r) {
                           return name(r.index) + " (within " + name(r.within) + ")";
                         },
                         ", ")},
      {"only case to expose", list(analysis.onlyExposers,
                             [&](const OnlyExposer& e) {
                               return name(e.index) + " (of " + numbers(e.implementations, ", ") + ")";
                             },
                             ", ")},
      {"smallest set", smallest},
      {"implementations exposed by the same cases",
       list(analysis.sameCases, [&](const std::vector<int>& group) { return numbers(group, " and "); },
            "; ")},
  };
}

namespace {

// The mark of a run that ended as `end` with `code`; MatrixMark tells it.
char MarkOf(const CaseScore& row, RunEnd end, int code, std::size_t impl) {
  // The order of the tests decides the mark. A wrong case hides how its runs went, and a run not
  // made is 'N' before its exposure is looked at. A run that does not expose is '.' however it
  // ended. Only then does the end matter: exposing with status 0 is 'x', with status 3 the table's
  // mark for Exited.
  if (row.verdict == CaseVerdict::Wrong) return '-';
  if (row.verdict == CaseVerdict::Unscored || end == RunEnd::NotStarted) return 'N';
  if (!row.exposes[impl]) return '.';
  if (end == RunEnd::Exited && code == 0) return 'x';
  return WordingOf(end).mark;
}

// The mark of implementation `impl` of `runs`, those not made `notMade`, its
// run looked at only where the mark depends on how it went.
char MarkOfRuns(const CaseScore& row, const CaseRuns& runs, std::uint16_t notMade, std::size_t impl) {
  // When this is false the mark is '-', 'N' or '.', settled by the verdict and the exposure alone,
  // so a clean exit can stand in for the real end without changing it. The mask has bit N for
  // implementation N.
  const bool told = row.verdict != CaseVerdict::Wrong && (row.exposes[impl] || (notMade & (1U << impl)) != 0);
  return told ? MarkOf(row, runs.EndOf(impl), runs.CodeOf(impl), impl) : MarkOf(row, RunEnd::Exited, 0, impl);
}

// The first bytes of `output` in quotes, '"', '\' and odd bytes escaped, and
// the whole `length` when it is longer.
std::string Quote(const std::string& output, std::size_t length) {
  // `output` may hold fewer bytes than `length`, which is why the loop is bounded by its size and
  // the note at the end goes by `length`. The limit counts bytes of output, so the quoted text can
  // be longer than 40 characters once escapes are added.
  std::string quoted = "\"";
  for (std::size_t i = 0; i < std::min(output.size(), kShownOutput); ++i) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and be
    // caught by the wrong comparison.
    const auto byte = static_cast<unsigned char>(output[i]);
    // Tested before the range below, which would otherwise write a newline as a hex escape.
    if (byte == '\n') {
      quoted += "\\n";
    } else if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += output[i];
    } else if (byte < 0x20 || byte >= 0x7f) {
      quoted += HexEscape(output[i], HexLetters::Upper);
    } else {
      quoted += output[i];
    }
  }
  quoted += '"';
  if (length > kShownOutput) quoted += "... (" + std::to_string(length) + " bytes)";
  return quoted;
}

}  // namespace

// A mask with no implementation gives "none", so the cell in the table of regions is not left
// blank.
std::string ImplementationsCell(ExposureMask mask) {
  std::string cell;
  for (const int impl : ImplementationsOf(mask)) {
    if (!cell.empty()) cell += ' ';
    cell += std::to_string(impl);
  }
  return cell.empty() ? "none" : cell;
}

std::string SurvivorTitle(int impl) { return std::to_string(impl) + ": " + CheckSwitchedOff(impl); }

std::string_view NoProbeExposesWords(ExposureMask unknown, int impl) {
  // An ExposureMask keeps implementation N in bit N - 1, unlike the run masks above, which use bit
  // N. Implementation 5 is tested with 1 << 4. `impl` must be at least 1, as 0 would make the
  // shift count wrap to a huge value.
  return (unknown & (1U << static_cast<unsigned>(impl - 1))) != 0 ? kNoProbeExposesYet : kNoProbeExposes;
}

// The name is made from the implementation and the region, as in "expose-5-" and the region's
// name, so two inputs for the same pair would get the same name. The expected answer is taken from
// ReferenceAnswer for this very input, not passed in, so the two cannot be mismatched by a caller.
std::string CaseLineToAdd(int impl, Region region, std::string_view input) {
  return CaseLine("expose-" + std::to_string(impl) + '-' + std::string(RegionName(region)), input,
                  ReferenceAnswer(input));
}

}  // namespace locate_score
