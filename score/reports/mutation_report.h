// The mutation report as the HTML page embeds it: its case files under keys
// of the page's choosing, its tests with or without their places.
#ifndef SCORE_REPORTS_MUTATION_REPORT_H
#define SCORE_REPORTS_MUTATION_REPORT_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "score/scoring/results.h"

namespace locate_score {

struct MutationLayout {
  // The key of a case file under "testFiles"; nullptr for the file's name
  // escaped as a case file writes it, so that two names that differ only in
  // bytes that are not UTF-8 are two keys.
  std::string (*fileKey)(const std::string& file) = nullptr;
  bool testPlaces = true;  // each test's "location"
  bool script = false;      // on one line for a page's script, as JsonLayout says
  // The cases written as tests, each marked by its index; nullptr for every one.
  const std::vector<bool>* tests = nullptr;
};

// The cases whose tests take at most `bytes` of the document: first the case
// that first exposes each implementation, then the others in their order
// while they fit.
[[nodiscard]] std::vector<bool> TestsWithin(const Results& results, std::size_t bytes);

// The mutation report of WriteMutationReport, laid out as `layout` says.
void WriteMutationDocument(std::ostream& out, const Results& results, const MutationLayout& layout);

}  // namespace locate_score

#endif  // SCORE_REPORTS_MUTATION_REPORT_H
