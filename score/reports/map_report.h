// The map of where the cases fall: one SVG drawing of the rectangle, the
// zones around it and the refused inputs, for --format map and the HTML page.
#ifndef SCORE_REPORTS_MAP_REPORT_H
#define SCORE_REPORTS_MAP_REPORT_H

#include <iosfwd>

#include "score/scoring/results.h"

namespace locate_score {

// The <svg> element alone, to stand in a file or inline in a page: each
// region a <g data-region="NAME" data-cases="N" data-wrong="N"> shaded by
// what its cases expose, each survivor a <g data-survivor="N"> tag inside
// every region whose probes expose it; the summary line as its title. Every
// word, count and tag lies within its region's box, the rows as tall as that
// takes; a count too long for its box is written short, whole in its tooltip.
void WriteRegionMap(std::ostream& out, const Results& results);

}  // namespace locate_score

#endif  // SCORE_REPORTS_MAP_REPORT_H
