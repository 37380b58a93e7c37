// The mutation report as the HTML page embeds it: its case files under keys
// of the page's choosing, its tests with or without their places.
#ifndef SCORE_REPORTS_MUTATION_REPORT_H
#define SCORE_REPORTS_MUTATION_REPORT_H

#include <iosfwd>
#include <string>

#include "score/scoring/results.h"

namespace locate_score {

struct MutationLayout {
  // The key of a case file under "testFiles"; nullptr for the file's name
  // escaped as a case file writes it, so that two names that differ only in
  // bytes that are not UTF-8 are two keys.
  std::string (*fileKey)(const std::string& file) = nullptr;
  bool testPlaces = true;  // each test's "location"
  bool script = false;      // on one line for a page's script, as JsonLayout says
};

// The mutation report of WriteMutationReport, laid out as `layout` says.
void WriteMutationDocument(std::ostream& out, const Results& results, const MutationLayout& layout);

}  // namespace locate_score

#endif  // SCORE_REPORTS_MUTATION_REPORT_H
