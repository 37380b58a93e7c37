// The GitHub report: workflow commands that annotate a job's log and files.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/report_limits.h"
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

// The errors of the cases, wrong or with runs not made, in file and line
// order, at most `room`, the last grouping the rest.
std::vector<Annotation> CaseErrors(const Results& results, std::size_t room);
// The first kNotMadeListed cases with runs not made, in the list of cases.
std::vector<std::size_t> NotMadeListed(const Results& results);
// The malformed lines in file and line order, at most `room`, the last
// grouping the rest.
std::vector<Annotation> MalformedLines(const Results& results, std::size_t room);
// Each implementation that survives or is undecided, at most
// kAnnotationsOfAKind, the last naming the rest.
std::vector<Annotation> Survivors(const Results& results);
// The annotations `make` gives of the first `shown` of `items` in the order
// of `before`, the others not made.
template <typename Item, typename Before, typename Make>
std::vector<Annotation> FirstOf(const std::vector<Item>& items, std::size_t shown, Before before, Make make);
// The last annotation of a list cut to its room: how many more, and where.
Annotation More(const std::string& more) { return {"", 0, "more errors", more}; }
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

// GitHub shows the first kAnnotationsOfAKind errors and warnings of a step:
// the first in each file come first, and the summary, an error when the score
// is incomplete, keeps its place among them.
void WriteGithubReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  if (!results.errors.empty()) {
    for (const Annotation& error : MalformedLines(results, kAnnotationsOfAKind)) WriteCommand(out, "error", error);
    WriteCommand(out, "notice", {"", 0, "locate-score", NothingRunWords(results.errors.size())});
    return;
  }
  const bool incomplete = results.score.notMadeCount > 0;
  for (const Annotation& error : CaseErrors(results, kAnnotationsOfAKind - (incomplete ? 1 : 0))) {
    WriteCommand(out, "error", error);
  }
  for (const Annotation& warning : Survivors(results)) WriteCommand(out, "warning", warning);
  WriteCommand(out, incomplete ? "error" : "notice", {"", 0, "locate-score", SummaryLine(results.score)});
}

namespace {

std::vector<Annotation> CaseErrors(const Results& results, std::size_t room) {
  // A case's index, and whether it stands for its runs not made rather than its answer.
  using Item = std::pair<std::size_t, bool>;
  std::vector<Item> items;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (results.score.cases[i].verdict == CaseVerdict::Wrong) items.emplace_back(i, false);
  }
  for (const std::size_t i : NotMadeListed(results)) items.emplace_back(i, true);
  const auto before = [&results](const Item& a, const Item& b) {
    const TestCase& x = results.cases[a.first];
    const TestCase& y = results.cases[b.first];
    return x.File() != y.File() ? x.File() < y.File() : x.Line() < y.Line();
  };
  const auto make = [&results](const Item& item) -> Annotation {
    const TestCase& c = results.cases[item.first];
    if (!item.second) {
      return {RelativePath(c.File()), c.Line(), "wrong case " + c.Name(), ExpectedAndSaid(c, results.runs[item.first][0])};
    }
    return {RelativePath(c.File()), c.Line(), "runs not made for " + c.Name(),
            DescribeNotMade(results.score.cases[item.first], results.runs[item.first]) + "; " +
                std::string(kIncomplete)};
  };
  const std::size_t notMadeLeft = results.casesNotMade.size() - std::min(results.casesNotMade.size(), kNotMadeListed);
  if (items.size() + (notMadeLeft > 0 ? 1 : 0) <= room) {
    std::vector<Annotation> errors = FirstOf(items, items.size(), before, make);
    if (notMadeLeft > 0) errors.push_back({"", 0, "runs not made", MoreCases(notMadeLeft)});
    return errors;
  }
  std::vector<Annotation> errors = FirstOf(items, room - 1, before, make);
  errors.push_back(More(MoreCasesInJson(items.size() - (room - 1) + notMadeLeft)));
  return errors;
}

std::vector<std::size_t> NotMadeListed(const Results& results) {
  const std::vector<std::size_t>& cases = results.casesNotMade;
  return {cases.begin(), cases.begin() + static_cast<std::ptrdiff_t>(std::min(cases.size(), kNotMadeListed))};
}

std::vector<Annotation> MalformedLines(const Results& results, std::size_t room) {
  std::vector<const CaseError*> items;
  for (const CaseError& error : results.errors) items.push_back(&error);
  const auto before = [](const CaseError* a, const CaseError* b) {
    return std::tie(a->file, a->line) < std::tie(b->file, b->line);
  };
  const auto make = [](const CaseError* error) -> Annotation {
    return {RelativePath(error->file), error->line, std::string(CaseErrorTitle(*error)), error->what};
  };
  if (items.size() <= room) return FirstOf(items, items.size(), before, make);
  std::vector<Annotation> errors = FirstOf(items, room - 1, before, make);
  errors.push_back(More(MoreErrorsOnStandardError(items.size() - (room - 1))));
  return errors;
}

std::vector<Annotation> Survivors(const Results& results) {
  std::vector<Annotation> survivors;
  for (int impl = 1; impl < ImplCount; ++impl) {
    const std::string name = ImplementationWords(impl);
    switch (results.verdicts[ImplIndex(impl)]) {
      case ImplVerdict::Exposed: break;
      case ImplVerdict::Undecided:
        survivors.push_back(
            {"", 0, name + " undecided", name + ": " + UndecidedWords(results.runsNotMade[ImplIndex(impl)])});
        break;
      case ImplVerdict::Survives:
      case ImplVerdict::Tolerated:
        survivors.push_back({"", 0, name + " survives", NoCaseExposes(name) + ": " + SurvivorWords(impl)});
        break;
    }
  }
  if (survivors.size() <= kAnnotationsOfAKind) return survivors;
  // The last one shown names the rest, each on a line of its own.
  Annotation& last = survivors[kAnnotationsOfAKind - 1];
  for (std::size_t k = kAnnotationsOfAKind; k < survivors.size(); ++k) {
    last.title += "; " + survivors[k].title;
    last.message += "\n" + survivors[k].message;
  }
  survivors.resize(kAnnotationsOfAKind);
  return survivors;
}

template <typename Item, typename Before, typename Make>
std::vector<Annotation> FirstOf(const std::vector<Item>& items, std::size_t shown, Before before, Make make) {
  // Ties keep the order of `items`, as a stable sort would.
  std::vector<std::size_t> order(items.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&](std::size_t a, std::size_t b) {
                      if (before(items[a], items[b])) return true;
                      return !before(items[b], items[a]) && a < b;
                    });
  std::vector<Annotation> annotations;
  for (std::size_t k = 0; k < shown; ++k) annotations.push_back(make(items[order[k]]));
  return annotations;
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
