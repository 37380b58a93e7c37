// map_fixtures: writes maps of made-up region figures, too many cases to run,
// alone and in the HTML page, for the browser to check that each region's
// words, count and tags fit its box: in each map every region holds the same
// count of cases, all of them wrong, and would expose survivors 9 and 13, a
// narrow tag and a wide one.
//
// Usage: map_fixtures DIR
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "score/reports/map_report.h"
#include "score/reports/report_formats.h"
#include "score/scoring/regions.h"
#include "score/scoring/results.h"

namespace {

using locate_score::Results;

// A count of each width, from one digit to the eight of ten million.
constexpr std::size_t kCounts[] = {1, 15, 115, 1248, 12482, 124820, 1248200, 10000000};

// Survivors 9 and 13, a bit an implementation from bit 0 for 1.
constexpr locate_score::ExposureMask kNineAndThirteen = (1U << 8U) | (1U << 12U);

// A run of no case, its probes run, with every region holding `count` cases,
// all wrong, that expose nothing and would expose survivors 9 and 13.
Results MadeUp(std::size_t count) {
  const std::vector<locate_score::ExposureMask> none(locate_score::Probes().size());
  Results results =
      locate_score::Collect({}, {}, locate_score::FaultyCount, {.exposes = none, .notMade = none, .differing = none});
  for (locate_score::RegionRow& row : results.regions) {
    row.cases = count;
    row.wrong = count;
    row.exposes = 0;
    row.wouldExpose = kNineAndThirteen;
  }
  return results;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: map_fixtures DIR\n";
    return 2;
  }
  for (const std::size_t count : kCounts) {
    const Results results = MadeUp(count);
    const std::string base = std::string(argv[1]) + "/count-" + std::to_string(count);
    std::ofstream map(base + ".svg");
    locate_score::WriteRegionMap(map, results);
    std::ofstream page(base + ".html");
    locate_score::WriteHtmlReport(page, results, locate_score::ReportStyle{});
    if (!map.flush() || !page.flush()) {
      std::cerr << "map_fixtures: cannot write " << base << ".svg or .html\n";
      return 1;
    }
  }
  return 0;
}
