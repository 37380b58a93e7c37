// What the programs that read the reports take, and the caps each report
// keeps to so that its reader shows all it writes; a report over its cap
// lists the most telling part and says how many more, and where they all are.
#ifndef SCORE_REPORTS_REPORT_LIMITS_H
#define SCORE_REPORTS_REPORT_LIMITS_H

#include <cstddef>

namespace locate_score {

// GitHub refuses a step summary over 1,024 KiB: the Markdown report, headings
// and all, keeps under this, with room for a line or two of the job's own.
inline constexpr std::size_t kSummaryBudget = 1'000'000;

// GitHub shows 10 error and 10 warning annotations a step and drops the rest:
// the GitHub report writes at most this many of each, the last grouping the
// rest.
inline constexpr std::size_t kAnnotationsOfAKind = 10;

// CI systems refuse JUnit files of more than some 250,000 objects or 30 MB:
// over this many cases, or errors of the case files, the JUnit report lists
// the failing ones up to it and groups the rest, a test a file.
inline constexpr std::size_t kJunitCasesListed = 5'000;

// Autograders refuse a results.json over 64 KiB to 100 KiB: each output of
// the Gradescope report keeps within this many bytes, so that the file stays
// under 100 KiB.
inline constexpr std::size_t kAutograderOutputBytes = 2'500;

// The report viewer of the HTML page draws some 40,000 tests a second: the
// tests handed to it take at most this many bytes of the page, so that any
// page opens in a few seconds.
inline constexpr std::size_t kViewerTestBytes = 2'000'000;

// What the HTML page lists above the viewer of the wrong cases; the map and
// the figures there are of the whole run.
inline constexpr std::size_t kPageWrongCasesListed = 100;

}  // namespace locate_score

#endif  // SCORE_REPORTS_REPORT_LIMITS_H
