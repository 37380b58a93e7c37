// The map report: a drawing of where the cases fall, the rectangle large in
// the middle of the eight zones around it and the refused inputs below, each
// region shaded by what its cases expose and tagged with the survivors its
// probes expose.
#include "score/reports/map_report.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"
#include "score/reports/xml_text.h"
#include "score/scoring/regions.h"
#include "score/scoring/scoring.h"

namespace locate_score {

namespace {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A region's place in the grid of five columns (left of the rectangle, its
// left edge, between its edges, its right edge, right of it) and five rows
// (above to below): from column `column` over `columns`, from row `row` over
// `rows`.
struct Cell {
  Region region;
  int column, columns, row, rows;
};

constexpr int kWidth = 900;
constexpr int kMargin = 20;
constexpr int kGap = 6;  // between two regions, where the rectangle's frame runs
constexpr std::array<int, 5> kColumns = {150, 160, 240, 160, 150};
constexpr std::array<int, 5> kRows = {150, 170, 170, 170, 150};
constexpr int kRefusedHeight = 150;

constexpr std::array<Cell, 17> kCells = {{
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

constexpr std::array<Region, 3> kRefused = {Region::ReadFailed, Region::WidthNotPositive,
                                            Region::HeightNotPositive};

// How a region is painted: by whether its cases expose something, expose
// nothing, or there are none.
struct Paint {
  std::string_view fill;
  std::string_view stroke;
  std::string_view dash;  // empty for a solid line
};
constexpr Paint kExposing = {"#a5d6a7", "#2e7d32", ""};
constexpr Paint kExposingNothing = {"#ffe082", "#a07800", ""};
constexpr Paint kNoCase = {"#fafafa", "#9e9e9e", "8 6"};
constexpr std::string_view kWrongStroke = "#c62828";
constexpr Paint kWrongSwatch = {"#fafafa", kWrongStroke, ""};
constexpr std::string_view kTagFill = "#4527a0";
constexpr std::string_view kInk = "#212121";

constexpr int kLabelFont = 24;
constexpr int kCountFont = 48;
constexpr int kPad = 12;

// A guess at the width of `text` in `font` units, wide enough for digits
// and lower-case letters of a sans-serif face.
int TextWidth(std::string_view text, int font);
// `name` in lines of at most `width`, broken after hyphens.
std::vector<std::string> Lines(std::string_view name, int width, int font);
// `name`, or its end of at most about `bytes` after an ellipsis, cut at a
// slash where one follows the cut, otherwise between two characters.
std::string Tail(const std::string& name, std::size_t bytes);
// The box of a grid cell within the grid whose top is `top`.
Box CellBox(const Cell& cell, int top);
const RegionRow& RowOf(const Results& results, Region region);
void WriteHeading(std::ostream& out, const Results& results, int& y);
// Region `region` with what `row` says of it.
void WriteRegion(std::ostream& out, Region region, const RegionRow& row, Box box, const std::vector<int>& survivors);
// The size of a survivor's tag: the largest of these that lets a region's
// tags fit in it.
struct TagSize {
  int height, font, narrow, wide, gap;
  [[nodiscard]] int Width(int impl) const { return impl < 10 ? narrow : wide; }
};
constexpr std::array<TagSize, 4> kTagSizes = {{
    {38, 28, 38, 54, 6}, {30, 22, 30, 42, 5}, {24, 18, 24, 34, 4}, {20, 15, 20, 28, 3}}};
const TagSize& SizeFor(const std::vector<int>& impls, Box room);
// The tags of `impls` in rows within `room`, from its top left.
void WriteTags(std::ostream& out, const std::vector<int>& impls, Box room);
// One tag saying `words`, marked as survivor `impl`'s when it is one.
void WriteTag(std::ostream& out, Box box, int font, std::string_view words, int impl);
// The legend; without the probes run, what tags there would be is not known.
void WriteLegend(std::ostream& out, int top, bool probesRun);
void WriteSwatch(std::ostream& out, Box box, const Paint& paint, std::string_view stroke, int strokeWidth);
void WriteText(std::ostream& out, int x, int y, int font, std::string_view text, std::string_view extra = "");

}  // namespace

void WriteRegionMap(std::ostream& out, const Results& results) {
  std::ostringstream body;
  int y = kMargin;
  WriteHeading(body, results, y);
  const std::vector<int> survivors = Surviving(results.score);
  const int gridTop = y;
  for (const Cell& cell : kCells) {
    WriteRegion(body, cell.region, RowOf(results, cell.region), CellBox(cell, gridTop), survivors);
  }
  // The rectangle's frame, in the gap around its corners, edges and inside.
  const Box frame = CellBox({Region::Inside, 1, 3, 1, 3}, gridTop);
  body << "<rect x=\"" << frame.x << "\" y=\"" << frame.y << "\" width=\"" << frame.width << "\" height=\""
       << frame.height << R"(" fill="none" stroke=")" << kInk << "\" stroke-width=\"" << kGap << "\"/>\n";
  y = gridTop + kRows[0] + kRows[1] + kRows[2] + kRows[3] + kRows[4] + 40;
  WriteText(body, kMargin, y, kLabelFont, "refused inputs", R"( fill="#424242" font-style="italic")");
  y += 14;
  const int refusedWidth = (kWidth - 2 * kMargin) / static_cast<int>(kRefused.size());
  for (std::size_t k = 0; k < kRefused.size(); ++k) {
    const Box box = {kMargin + static_cast<int>(k) * refusedWidth, y, refusedWidth, kRefusedHeight};
    WriteRegion(body, kRefused.at(k), RowOf(results, kRefused.at(k)), box, survivors);
  }
  y += kRefusedHeight + 30;
  WriteLegend(body, y, !results.probes.exposes.empty());
  const int height = y + 190;

  out << R"(<svg xmlns="http://www.w3.org/2000/svg" id="locate-score-map" viewBox="0 0 )" << kWidth << ' '
      << height << R"(" role="img" aria-labelledby="locate-score-map-title")"
      << R"( font-family="system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif" fill=")" << kInk << "\">\n"
      << "<title id=\"locate-score-map-title\">" << XmlText(SummaryLine(results.score)) << "</title>\n"
      << "<rect width=\"" << kWidth << "\" height=\"" << height << "\" fill=\"#ffffff\"/>\n"
      << body.str() << "</svg>\n";
}

void WriteMapReport(std::ostream& out, const Results& results, ReportStyle /*style*/) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  WriteRegionMap(out, results);
}

namespace {

int TextWidth(std::string_view text, int font) {
  int characters = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++characters;
  }
  return characters * font * 56 / 100;
}

std::vector<std::string> Lines(std::string_view name, int width, int font) {
  std::vector<std::string> lines;
  std::string line;
  while (!name.empty()) {
    const std::size_t hyphen = name.find('-');
    const std::size_t end = hyphen == std::string_view::npos ? name.size() : hyphen + 1;
    const std::string_view piece = name.substr(0, end);
    if (!line.empty() && TextWidth(line + std::string(piece), font) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += piece;
    name.remove_prefix(end);
  }
  lines.push_back(line);
  return lines;
}

std::string Tail(const std::string& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  std::size_t cut = name.size() - bytes + 1;
  while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) ++cut;
  const std::size_t slash = name.find('/', cut);
  if (slash != std::string::npos && slash + 1 < name.size()) cut = slash;
  return "\xE2\x80\xA6" + name.substr(cut);  // an ellipsis
}

Box CellBox(const Cell& cell, int top) {
  Box box{kMargin, top, 0, 0};
  for (int c = 0; c < cell.column + cell.columns; ++c) {
    (c < cell.column ? box.x : box.width) += kColumns.at(static_cast<std::size_t>(c));
  }
  for (int r = 0; r < cell.row + cell.rows; ++r) {
    (r < cell.row ? box.y : box.height) += kRows.at(static_cast<std::size_t>(r));
  }
  return box;
}

const RegionRow& RowOf(const Results& results, Region region) {
  return results.regions.at(static_cast<std::size_t>(region));
}

void WriteHeading(std::ostream& out, const Results& results, int& y) {
  // The summary line a part of it a line, the first largest.
  const std::string summary = SummaryLine(results.score);
  constexpr std::string_view kSeparator = " · ";
  std::size_t start = 0;
  bool first = true;
  while (start <= summary.size()) {
    std::size_t end = summary.find(kSeparator, start);
    if (end == std::string::npos) end = summary.size();
    const int font = first ? 36 : 28;
    y += font + 6;
    WriteText(out, kMargin, y, font, summary.substr(start, end - start), first ? " font-weight=\"bold\"" : "");
    first = false;
    start = end + kSeparator.size();
  }
  if (!results.caseFiles.empty()) {
    const std::size_t more = results.caseFiles.size() - 1;
    const std::string others =
        more == 0 ? "" : " and " + std::to_string(more) + (more == 1 ? " file more" : " files more");
    const std::string lead = "cases of ";
    // What fits on the line, by TextWidth's reckoning, beside the words around the name.
    const auto room = static_cast<std::size_t>((kWidth - 2 * kMargin) * 100 / (kLabelFont * 56));
    const std::size_t around = lead.size() + others.size();
    const std::string files =
        lead + Tail(EscapeInput(results.cases[results.caseFiles.front().front()].file),
                    room > around + 16 ? room - around : 16) +
        others;
    y += kLabelFont + 10;
    WriteText(out, kMargin, y, kLabelFont, files, " fill=\"#424242\"");
  }
  y += 20;
}

void WriteRegion(std::ostream& out, Region region, const RegionRow& row, Box box, const std::vector<int>& survivors) {
  const std::string_view name = RegionName(region);
  const Paint& paint = row.cases == 0 ? kNoCase : row.exposes != 0 ? kExposing : kExposingNothing;
  const bool wrong = row.wrong > 0;
  out << "<g data-region=\"" << XmlText(name) << "\" data-cases=\"" << row.cases << "\" data-wrong=\"" << row.wrong
      << "\">\n<title>" << XmlText(name) << "</title>\n";
  const Box shape = {box.x + kGap / 2, box.y + kGap / 2, box.width - kGap, box.height - kGap};
  WriteSwatch(out, shape, paint, wrong ? kWrongStroke : paint.stroke, wrong ? 6 : 2);
  const int left = shape.x + kPad;
  int y = shape.y + 4;
  for (const std::string& line : Lines(name, shape.width - 2 * kPad, kLabelFont)) {
    y += kLabelFont + 2;
    WriteText(out, left, y, kLabelFont, line, " fill=\"#424242\"");
  }
  y += kCountFont + 2;
  const std::string count = std::to_string(row.cases);
  WriteText(out, left, y, kCountFont, count, " font-weight=\"bold\"");
  if (wrong) {
    WriteText(out, left + TextWidth(count, kCountFont) + 14, y, kLabelFont, std::to_string(row.wrong) + " wrong",
              R"( font-weight="bold" fill="#c62828")");
  }
  std::vector<int> tagged;
  for (const int impl : survivors) {
    if ((row.wouldExpose & (1U << static_cast<unsigned>(impl - 1))) != 0) tagged.push_back(impl);
  }
  WriteTags(out, tagged, {left, y + 10, shape.width - 2 * kPad + kPad / 2, shape.y + shape.height - y - 14});
  out << "</g>\n";
}

const TagSize& SizeFor(const std::vector<int>& impls, Box room) {
  for (const TagSize& size : kTagSizes) {
    int x = 0;
    int y = 0;
    for (const int impl : impls) {
      const int width = size.Width(impl);
      if (x > 0 && x + width > room.width) {
        x = 0;
        y += size.height + size.gap;
      }
      x += width + size.gap;
    }
    if (y + size.height <= room.height) return size;
  }
  return kTagSizes.back();
}

void WriteTags(std::ostream& out, const std::vector<int>& impls, Box room) {
  const TagSize& size = SizeFor(impls, room);
  int x = room.x;
  int y = room.y;
  for (const int impl : impls) {
    const int width = size.Width(impl);
    if (x > room.x && x + width > room.x + room.width) {
      x = room.x;
      y += size.height + size.gap;
    }
    WriteTag(out, {x, y, width, size.height}, size.font, std::to_string(impl), impl);
    x += width + size.gap;
  }
}

void WriteTag(std::ostream& out, Box box, int font, std::string_view words, int impl) {
  out << "<g";
  if (impl > 0) out << " data-survivor=\"" << impl << '"';
  out << "><rect x=\"" << box.x << "\" y=\"" << box.y << "\" width=\"" << box.width << "\" height=\"" << box.height
      << "\" rx=\"" << box.height / 4 << "\" fill=\"" << kTagFill << "\"/>";
  WriteText(out, box.x + box.width / 2, box.y + box.height - box.height / 4, font, words,
            R"( font-weight="bold" fill="#ffffff" text-anchor="middle")");
  out << "</g>\n";
}

void WriteLegend(std::ostream& out, int top, bool probesRun) {
  const int font = 24;
  const int half = (kWidth - 2 * kMargin) / 2;
  const struct {
    int column, row;
    const Paint& paint;
    std::string_view stroke;
    int strokeWidth;
    std::string_view words;
  } swatches[] = {
      {0, 0, kExposing, kExposing.stroke, 2, "its cases expose something"},
      {1, 0, kExposingNothing, kExposingNothing.stroke, 2, "its cases expose nothing"},
      {0, 1, kNoCase, kNoCase.stroke, 2, "no case falls here"},
      {1, 1, kWrongSwatch, kWrongStroke, 6, "holds a wrong case"},
  };
  out << "<g id=\"locate-score-map-legend\">\n";
  for (const auto& swatch : swatches) {
    const int x = kMargin + swatch.column * half;
    const int y = top + swatch.row * 44;
    WriteSwatch(out, {x, y, 44, 32}, swatch.paint, swatch.stroke, swatch.strokeWidth);
    WriteText(out, x + 56, y + 25, font, swatch.words);
  }
  int y = top + 2 * 44;
  WriteText(out, kMargin + 4, y + 27, 30, "8", " font-weight=\"bold\"");
  WriteText(out, kMargin + 56, y + 25, font, "how many cases fall in the region");
  y += 44;
  WriteTag(out, {kMargin, y - 3, 44, kTagSizes[0].height}, kTagSizes[0].font, "N", 0);
  WriteText(out, kMargin + 56, y + 25, font, probesRun ? kSurvivorTag : "tags: " + std::string(kProbesNotRun));
  out << "</g>\n";
}

void WriteSwatch(std::ostream& out, Box box, const Paint& paint, std::string_view stroke, int strokeWidth) {
  out << "<rect x=\"" << box.x << "\" y=\"" << box.y << "\" width=\"" << box.width << "\" height=\"" << box.height
      << R"(" rx="8" fill=")" << paint.fill << "\" stroke=\"" << stroke << "\" stroke-width=\"" << strokeWidth
      << '"';
  if (!paint.dash.empty()) out << " stroke-dasharray=\"" << paint.dash << '"';
  out << "/>\n";
}

void WriteText(std::ostream& out, int x, int y, int font, std::string_view text, std::string_view extra) {
  out << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\"" << font << '"' << extra << '>' << XmlText(text)
      << "</text>\n";
}

}  // namespace

}  // namespace locate_score
