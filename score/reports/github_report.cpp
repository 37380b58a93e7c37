// The GitHub report: workflow commands that annotate a job's log and files.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/util/hex.h"

namespace locate_score {

namespace {

// One annotation; line 0 names no line.
struct Annotation {
  // Empty for an annotation about the run as a whole; WriteCommand then leaves the file property
  // out.
  std::string file;
  std::size_t line = 0;
  std::string title;
  std::string message;
};

std::vector<Annotation> WrongCases(const Results& results);
// The first kNotMadeListed cases with runs not made.
std::vector<Annotation> NotMadeCases(const Results& results);
std::vector<Annotation> MalformedLines(const Results& results);
void WriteCommand(std::ostream& out, std::string_view command, const Annotation& annotation);
// A command's message: % and line breaks escaped.
std::string Message(std::string_view text);
// A command's property value: also ':' and ','.
std::string Property(std::string_view text);
// `text` with each of `marks` as '%' and its two hex digits.
std::string PercentEncoded(std::string_view text, std::string_view marks);
// An absolute path as relative to the working directory, where files are
// annotated; other paths as given.
std::string RelativePath(const std::string& path);

}  // namespace

// Gathers the errors that have a place, sorts and writes them, then adds annotations without one:
// the count of cases left out, a warning for each implementation not exposed, and the summary.
// Malformed lines end the report early with a notice, since nothing ran and there are no verdicts
// to tell.
void WriteGithubReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  std::vector<Annotation> errors = MalformedLines(results);
  const std::vector<Annotation> wrong = WrongCases(results);
  errors.insert(errors.end(), wrong.begin(), wrong.end());
  const std::vector<Annotation> notMade = NotMadeCases(results);
  errors.insert(errors.end(), notMade.begin(), notMade.end());
  // GitHub shows the first ten errors of a step: the first in each file come first.
  std::stable_sort(errors.begin(), errors.end(), [](const Annotation& a, const Annotation& b) {
    // Compares file names as text and then line numbers, so a.cases:40 precedes b.cases:2. Errors
    // at one place keep the order they were gathered in (malformed, wrong, not made), which is why
    // the sort has to be stable.
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  for (const Annotation& error : errors) WriteCommand(out, "error", error);
  // NotMadeCases returns at most as many entries as casesNotMade holds, so this unsigned
  // subtraction cannot wrap. Were the limit 10, 12 such cases would leave 2 to count here.
  if (const std::size_t more = results.casesNotMade.size() - notMade.size(); more > 0) {
    WriteCommand(out, "error", {"", 0, "runs not made", MoreCases(more)});
  }
  if (!results.errors.empty()) {
    WriteCommand(out, "notice", {"", 0, "locate-score", NothingRunWords(results.errors.size())});
    return;
  }
  // Implementation 0 is the reference; the faulty ones start at 1.
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::string name = ImplementationWords(impl);
    switch (results.verdicts[ImplIndex(impl)]) {
      case ImplVerdict::Exposed: break;
      case ImplVerdict::Undecided:
        WriteCommand(out, "warning",
                     {"", 0, name + " undecided", name + ": " + UndecidedWords(results.runsNotMade[ImplIndex(impl)])});
        break;
      case ImplVerdict::Survives:
      case ImplVerdict::Tolerated:
        WriteCommand(out, "warning", {"", 0, name + " survives", NoCaseExposes(name) + ": " + SurvivorWords(impl)});
        break;
    }
  }
  // Runs not made turn the summary into an error, as the score is then incomplete. Wrong cases and
  // survivors leave it a notice, having annotations of their own.
  WriteCommand(out, results.score.notMadeCount > 0 ? "error" : "notice",
               {"", 0, "locate-score", SummaryLine(results.score)});
}

namespace {

std::vector<Annotation> WrongCases(const Results& results) {
  std::vector<Annotation> wrong;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    // cases, score.cases and runs share one index, so i must address the same case in all three;
    // runs[i][0] is the reference's run of it.
    if (results.score.cases[i].verdict != CaseVerdict::Wrong) continue;
    const TestCase& c = results.cases[i];
    wrong.push_back({RelativePath(c.file), c.line, "wrong case " + c.name, ExpectedAndSaid(c, results.runs[i][0])});
  }
  return wrong;
}

std::vector<Annotation> NotMadeCases(const Results& results) {
  std::vector<Annotation> notMade;
  const std::vector<std::size_t>& cases = results.casesNotMade;
  // Each element of casesNotMade is an index into results.cases, hence the double lookup. Each
  // pass must add exactly one annotation, because the caller works out how many were left out from
  // the size of this list.
  for (std::size_t k = 0; k < std::min(cases.size(), kNotMadeListed); ++k) {
    const TestCase& c = results.cases[cases[k]];
    notMade.push_back({RelativePath(c.file), c.line, "runs not made for " + c.name,
                       DescribeNotMade(results.score.cases[cases[k]], results.runs[cases[k]]) +
                           "; " + std::string(kIncomplete)});
  }
  return notMade;
}

std::vector<Annotation> MalformedLines(const Results& results) {
  std::vector<Annotation> malformed;
  for (const CaseError& error : results.errors) {
    malformed.push_back({RelativePath(error.file), error.line, std::string(CaseErrorTitle(error)), error.what});
  }
  return malformed;
}

void WriteCommand(std::ostream& out, std::string_view command, const Annotation& annotation) {
  std::string properties;
  // A file name's control bytes escaped, as in every report a terminal shows.
  if (!annotation.file.empty()) properties += "file=" + Property(EscapeInput(annotation.file)) + ",";
  if (annotation.line > 0) properties += "line=" + std::to_string(annotation.line) + ",";
  properties += "title=" + Property(annotation.title);
  out << "::" << command << ' ' << properties << "::" << Message(annotation.message) << '\n';
}

// A plain % has to be escaped too, or "%0A" in the text would be read back as a line break.
std::string Message(std::string_view text) { return PercentEncoded(text, "%\r\n"); }

// A comma separates properties and "::" ends them, so either one left in a value would cut it
// short.
std::string Property(std::string_view text) { return PercentEncoded(text, "%\r\n:,"); }

// Goes over the text once, so the % it writes is not encoded again: Property turns "50%, a" into
// "50%25%2C a".
std::string PercentEncoded(std::string_view text, std::string_view marks) {
  std::string encoded;
  for (const char c : text) {
    if (marks.find(c) == std::string_view::npos) {
      encoded += c;
      continue;
    }
    encoded += '%' + Hex(std::string_view(&c, 1), HexLetters::Upper);
  }
  return encoded;
}

// Works on the text of the path, without looking the file up or resolving links. From /work/repo,
// /work/repo/tests/a.cases becomes tests/a.cases and /work/b.cases becomes ../b.cases.
std::string RelativePath(const std::string& path) {
  const std::filesystem::path given(path);
  if (!given.is_absolute()) return path;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  // The error_code overload reports a failure here instead of throwing, so an unreadable working
  // directory costs the shorter path and not the report.
  if (error) return path;
  return given.lexically_proximate(here).generic_string();
}

}  // namespace

}  // namespace locate_score
