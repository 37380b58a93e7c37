// The class block's words.
#include "score/reports/class_words.h"

#include <cstddef>

#include "score/reports/locator_checks.h"

namespace locate_score {

namespace {

// Turns a class's figures into finished lines of text, with indents and line ends left to the
// caller. ClassWordsOf builds the title itself and passes the same figures to a helper for each
// other kind of line. The helpers only read the figures and share no state, so their order is
// free.
std::string ImplementationLine(const ClassFigures& figures, int impl);
std::string UntestedLine(const ClassFigures& figures);
std::string SpreadLine(const ClassFigures& figures);

}  // namespace

ClassWords ClassWordsOf(const ClassFigures& figures) {
  ClassWords words;
  // The plural follows the count of files, not of scored ones: "0 of 1 file scored".
  words.title = "The class: " + std::to_string(figures.scored) + " of " + std::to_string(figures.files) +
                (figures.files == 1 ? " file" : " files") + " scored, " + std::to_string(figures.withWrongCases) +
                " with wrong cases";
  for (const int impl : LeastExposedFirst(figures)) words.implementations.push_back(ImplementationLine(figures, impl));
  words.untested = UntestedLine(figures);
  words.spread = SpreadLine(figures);
  return words;
}

namespace {

std::string ImplementationLine(const ClassFigures& figures, int impl) {
  const ClassImplementation& counts = figures.implementations[ImplIndex(impl)];
  // The share is of scored files, not of all files.
  std::string line = ImplementationName(impl) + ": exposed by " + std::to_string(counts.exposing) + " of " +
                     std::to_string(figures.scored);
  if (counts.undecided > 0) line += ", undecided in " + std::to_string(counts.undecided);
  return line;
}

std::string UntestedLine(const ClassFigures& figures) {
  std::string names;
  for (const Region region : RegionsUntested(figures)) {
    names += (names.empty() ? "" : ", ") + std::string(RegionName(region));
  }
  return "Regions no file tests: " + (names.empty() ? std::string("none") : names);
}

std::string SpreadLine(const ClassFigures& figures) {
  std::string counts;
  // The index is the number exposed, the value how many files: {0, 0, 5, 0, 3} gives "2: 5, 4: 3".
  for (std::size_t exposed = 0; exposed < figures.byExposed.size(); ++exposed) {
    if (figures.byExposed[exposed] == 0) continue;
    counts += (counts.empty() ? "" : ", ") + std::to_string(exposed) + ": " +
              std::to_string(figures.byExposed[exposed]);
  }
  // With every count zero, nothing follows the colon.
  return "Files by number exposed: " + counts;
}

}  // namespace

}  // namespace locate_score
