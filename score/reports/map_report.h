// The map of where the cases fall: one SVG drawing of the rectangle, the
// zones around it and the refused inputs, for --format map and the HTML page.
#ifndef SCORE_REPORTS_MAP_REPORT_H
#define SCORE_REPORTS_MAP_REPORT_H

#include <array>
#include <iosfwd>
#include <string_view>

#include "score/scoring/regions.h"
#include "score/scoring/results.h"

namespace locate_score {

// A region's place in the map's grid of five columns (left of the rectangle,
// its left edge, between its edges, its right edge, right of it) and five
// rows (above to below): from column `column` over `columns`, from row `row`
// over `rows`, counted from 0.
struct MapCell {
  Region region;
  int column, columns, row, rows;
};

// The rectangle's corners, edges and inside and the eight zones around them,
// as every map lays them out.
inline constexpr std::array<MapCell, 17> kMapCells = {{
    {Region::OutsideAboveLeft, 0, 1, 0, 1},
    {Region::OutsideAbove, 1, 3, 0, 1},
    {Region::OutsideAboveRight, 4, 1, 0, 1},
    {Region::OutsideLeft, 0, 1, 1, 3},
    {Region::TopLeft, 1, 1, 1, 1},
    {Region::Top, 2, 1, 1, 1},
    {Region::TopRight, 3, 1, 1, 1},
    {Region::OutsideRight, 4, 1, 1, 3},
    {Region::Left, 1, 1, 2, 1},
    {Region::Inside, 2, 1, 2, 1},
    {Region::Right, 3, 1, 2, 1},
    {Region::BottomLeft, 1, 1, 3, 1},
    {Region::Bottom, 2, 1, 3, 1},
    {Region::BottomRight, 3, 1, 3, 1},
    {Region::OutsideBelowLeft, 0, 1, 4, 1},
    {Region::OutsideBelow, 1, 3, 4, 1},
    {Region::OutsideBelowRight, 4, 1, 4, 1},
}};

// The refused inputs, in a row below the grid under this heading.
inline constexpr std::array<Region, 3> kMapRefused = {Region::ReadFailed, Region::WidthNotPositive,
                                                      Region::HeightNotPositive};
inline constexpr std::string_view kRefusedHeading = "refused inputs";

// The <svg> element alone, to stand in a file or inline in a page: each
// region a <g data-region="NAME" data-cases="N" data-wrong="N"> shaded by
// what its cases expose, each survivor a <g data-survivor="N"> tag inside
// every region whose probes expose it; the summary line as its title. Every
// word, count and tag lies within its region's box, the rows as tall as that
// takes; a count too long for its box is written short, whole in its tooltip.
void WriteRegionMap(std::ostream& out, const Results& results);

}  // namespace locate_score

#endif  // SCORE_REPORTS_MAP_REPORT_H
