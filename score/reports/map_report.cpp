// The map report: a drawing of where the cases fall, the rectangle large in
// the middle of the eight zones around it and the refused inputs below, each
// region shaded by what its cases expose and tagged with the survivors its
// probes expose.
#include "score/reports/map_report.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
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

constexpr int kWidth = 900;
constexpr int kMargin = 20;
constexpr int kGap = 6;  // between two regions, where the rectangle's frame runs
constexpr std::array<int, 5> kColumns = {150, 160, 240, 160, 150};
constexpr std::array<int, 5> kRows = {150, 170, 170, 170, 150};
constexpr int kRefusedHeight = 150;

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
// The least sizes a count and the wrong cases shrink to: 16 and 8 px high in
// the HTML page on a phone's screen.
constexpr int kLeastCountFont = 37;
constexpr int kLeastWrongFont = 19;
constexpr int kPad = 12;
constexpr std::string_view kLabelStyle = R"( fill="#424242")";
constexpr std::string_view kCountStyle = R"( font-weight="bold")";
constexpr std::string_view kWrongStyle = R"( font-weight="bold" fill="#c62828")";

// A survivor's tag: its height, its number's font, its width for a number of
// one digit and of two, and the gap between two tags.
struct TagSize {
  int height, font, narrow, wide, gap;
  [[nodiscard]] int Width(int impl) const { return impl < 10 ? narrow : wide; }
};
constexpr TagSize kTag = {38, 28, 38, 54, 6};

// A word or a number of a region, placed from the top left of its region's
// shape; `exact` says a number in full where `text` gives it in short.
struct Word {
  int x, y, font;
  std::string text;
  std::string_view style;
  std::string exact;
};
struct Tag {
  Box box;
  int impl;
};
// What a region shows, laid out in its shape, and the height it needs.
struct Drawing {
  std::vector<Word> words;
  std::vector<Tag> tags;
  int height = 0;
};
// A number as drawn: in full where it fits at some font between two sizes,
// else in short; `exact` is then its words in full.
struct Figure {
  std::string text;
  int font;
  std::string exact;
};

// A guess at the width of `text` in `font` units, wide enough for digits
// and lower-case letters of a sans-serif face.
int TextWidth(std::string_view text, int font);
// A guess at the width of bold `text` (digits, a few words) in `font` units,
// wide enough for the widest common sans-serif face.
int BoldWidth(std::string_view text, int font);
// `name` in lines of at most `width`, broken after hyphens.
std::vector<std::string> Lines(std::string_view name, int width, int font);
// `name`, or its end of at most about `bytes` after an ellipsis, cut at a
// slash where one follows the cut, otherwise between two characters.
std::string Tail(const std::string& name, std::size_t bytes);
// The rectangle's corners, edges and inside and the zones around them, from
// `y`, each row as tall as its regions need; `y` then at their foot.
void WriteGrid(std::ostream& out, const Results& results, const std::vector<int>& survivors, int& y);
// The refused inputs under their heading, below `y`; `y` then below them.
void WriteRefused(std::ostream& out, const Results& results, const std::vector<int>& survivors, int& y);
// The rows' heights: each as tall as the regions of that row alone need, and
// the last of a region's rows taller where the rows it spans are not enough.
std::array<int, 5> RowHeights(const std::array<Drawing, kMapCells.size()>& drawings);
// The box of a grid cell within the grid whose top is `top`, its rows `rows` high.
Box CellBox(const MapCell& cell, int top, const std::array<int, 5>& rows);
const RegionRow& RowOf(const Results& results, Region region);
void WriteHeading(std::ostream& out, const Results& results, int& y);
// The survivors among `survivors` that a case of `row`'s region would expose.
std::vector<int> Tagged(const RegionRow& row, const std::vector<int>& survivors);
// Region `region`'s name, figures and `tagged` laid out in a shape `width` wide.
Drawing Lay(Region region, const RegionRow& row, int width, const std::vector<int>& tagged);
// The wrong cases beside the count that ends at `countEnd` where they fit,
// else on a line of their own, else two, the last of them at `y`.
void LayWrong(Drawing& drawing, std::size_t wrong, int countEnd, int room, int& y);
// The tags of `impls` in rows within a shape `width` wide, from `top`.
void LayTags(Drawing& drawing, const std::vector<int>& impls, int width, int top);
// `number` at the largest font from `most` down to `least` at which it fits
// `room`, in full where it can be, else in short followed in `exact` by `unit`.
Figure FigureFor(std::size_t number, int room, int most, int least, std::string_view unit);
// The largest font from `most` down to `least` at which `text` fits `room`; 0
// when none does.
int LargestFitting(std::string_view text, int room, int most, int least);
// `number` in three figures and a unit: 12482 as 12.5k, 1248200 as 1.25M.
std::string Compact(std::size_t number);
// Region `region` with what `row` says of it, drawn in `box`.
void WriteRegion(std::ostream& out, Region region, const RegionRow& row, Box box, const Drawing& drawing);
// One tag saying `words`, marked as survivor `impl`'s when it is one.
void WriteTag(std::ostream& out, Box box, int font, std::string_view words, int impl);
// The legend; without the probes run, what tags there would be is not known.
void WriteLegend(std::ostream& out, int top, bool probesRun);
void WriteSwatch(std::ostream& out, Box box, const Paint& paint, std::string_view stroke, int strokeWidth);
// A text, with `title` as its tooltip when there is one.
void WriteText(std::ostream& out, int x, int y, int font, std::string_view text, std::string_view extra = "",
               std::string_view title = "");

}  // namespace

void WriteRegionMap(std::ostream& out, const Results& results) {
  std::ostringstream body;
  int y = kMargin;
  WriteHeading(body, results, y);
  const std::vector<int> survivors = Surviving(results.score);
  WriteGrid(body, results, survivors, y);
  WriteRefused(body, results, survivors, y);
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

int BoldWidth(std::string_view text, int font) {
  int hundredths = 0;  // of the font's size
  for (const char c : text) {
    hundredths += c >= '0' && c <= '9' ? 70 : c == ' ' ? 35 : c == '.' ? 38 : c >= 'A' && c <= 'Z' ? 100 : 72;
  }
  return hundredths * font / 100;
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

void WriteGrid(std::ostream& out, const Results& results, const std::vector<int>& survivors, int& y) {
  std::array<Drawing, kMapCells.size()> drawings;
  for (std::size_t k = 0; k < kMapCells.size(); ++k) {
    const MapCell& cell = kMapCells.at(k);
    const RegionRow& row = RowOf(results, cell.region);
    drawings.at(k) = Lay(cell.region, row, CellBox(cell, 0, kRows).width - kGap, Tagged(row, survivors));
  }
  const std::array<int, 5> rows = RowHeights(drawings);
  for (std::size_t k = 0; k < kMapCells.size(); ++k) {
    const MapCell& cell = kMapCells.at(k);
    WriteRegion(out, cell.region, RowOf(results, cell.region), CellBox(cell, y, rows), drawings.at(k));
  }
  // The rectangle's frame, in the gap around its corners, edges and inside.
  const Box frame = CellBox({Region::Inside, 1, 3, 1, 3}, y, rows);
  out << "<rect x=\"" << frame.x << "\" y=\"" << frame.y << "\" width=\"" << frame.width << "\" height=\""
      << frame.height << R"(" fill="none" stroke=")" << kInk << "\" stroke-width=\"" << kGap << "\"/>\n";
  y += rows[0] + rows[1] + rows[2] + rows[3] + rows[4];
}

void WriteRefused(std::ostream& out, const Results& results, const std::vector<int>& survivors, int& y) {
  y += 40;
  WriteText(out, kMargin, y, kLabelFont, kRefusedHeading, R"( fill="#424242" font-style="italic")");
  y += 14;
  const int width = (kWidth - 2 * kMargin) / static_cast<int>(kMapRefused.size());
  std::array<Drawing, kMapRefused.size()> drawings;
  int height = kRefusedHeight;
  for (std::size_t k = 0; k < kMapRefused.size(); ++k) {
    const RegionRow& row = RowOf(results, kMapRefused.at(k));
    drawings.at(k) = Lay(kMapRefused.at(k), row, width - kGap, Tagged(row, survivors));
    height = std::max(height, drawings.at(k).height + kGap);
  }
  for (std::size_t k = 0; k < kMapRefused.size(); ++k) {
    const Box box = {kMargin + static_cast<int>(k) * width, y, width, height};
    WriteRegion(out, kMapRefused.at(k), RowOf(results, kMapRefused.at(k)), box, drawings.at(k));
  }
  y += height + 30;
}

std::array<int, 5> RowHeights(const std::array<Drawing, kMapCells.size()>& drawings) {
  std::array<int, 5> rows = kRows;
  for (std::size_t k = 0; k < kMapCells.size(); ++k) {
    const MapCell& cell = kMapCells.at(k);
    if (cell.rows == 1) {
      int& row = rows.at(static_cast<std::size_t>(cell.row));
      row = std::max(row, drawings.at(k).height + kGap);
    }
  }
  for (std::size_t k = 0; k < kMapCells.size(); ++k) {
    const MapCell& cell = kMapCells.at(k);
    const int lacking = drawings.at(k).height + kGap - CellBox(cell, 0, rows).height;
    if (lacking > 0) rows.at(static_cast<std::size_t>(cell.row + cell.rows - 1)) += lacking;
  }
  return rows;
}

Box CellBox(const MapCell& cell, int top, const std::array<int, 5>& rows) {
  Box box{kMargin, top, 0, 0};
  for (int c = 0; c < cell.column + cell.columns; ++c) {
    (c < cell.column ? box.x : box.width) += kColumns.at(static_cast<std::size_t>(c));
  }
  for (int r = 0; r < cell.row + cell.rows; ++r) {
    (r < cell.row ? box.y : box.height) += rows.at(static_cast<std::size_t>(r));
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
        lead + Tail(EscapeInput(results.cases[results.caseFiles.front().front()].File()),
                    room > around + 16 ? room - around : 16) +
        others;
    y += kLabelFont + 10;
    WriteText(out, kMargin, y, kLabelFont, files, " fill=\"#424242\"");
  }
  y += 20;
}

std::vector<int> Tagged(const RegionRow& row, const std::vector<int>& survivors) {
  std::vector<int> tagged;
  for (const int impl : survivors) {
    if ((row.wouldExpose & (1U << static_cast<unsigned>(impl - 1))) != 0) tagged.push_back(impl);
  }
  return tagged;
}

Drawing Lay(Region region, const RegionRow& row, int width, const std::vector<int>& tagged) {
  Drawing drawing;
  const int room = width - 2 * kPad;
  int y = 4;
  for (std::string& line : Lines(RegionName(region), room, kLabelFont)) {
    y += kLabelFont + 2;
    drawing.words.push_back({kPad, y, kLabelFont, std::move(line), kLabelStyle, ""});
  }
  Figure count = FigureFor(row.cases, room, kCountFont, kLeastCountFont, row.cases == 1 ? " case" : " cases");
  y += count.font + 2;
  const int countEnd = kPad + BoldWidth(count.text, count.font);
  drawing.words.push_back({kPad, y, count.font, std::move(count.text), kCountStyle, std::move(count.exact)});
  if (row.wrong > 0) LayWrong(drawing, row.wrong, countEnd, room, y);
  if (tagged.empty()) {
    // Below the last line, room for the part of its letters under the baseline.
    drawing.height = y + (drawing.words.back().font * 24 + 99) / 100;
    return drawing;
  }
  LayTags(drawing, tagged, width, y + 10);
  return drawing;
}

void LayWrong(Drawing& drawing, std::size_t wrong, int countEnd, int room, int& y) {
  std::string words = std::to_string(wrong) + " wrong";
  const int beside = countEnd + 14;
  if (beside + BoldWidth(words, kLabelFont) <= kPad + room) {
    drawing.words.push_back({beside, y, kLabelFont, std::move(words), kWrongStyle, ""});
    return;
  }
  if (const int font = LargestFitting(words, room, kLabelFont, kLeastWrongFont); font > 0) {
    y += font + 2;
    drawing.words.push_back({kPad, y, font, std::move(words), kWrongStyle, ""});
    return;
  }
  Figure number = FigureFor(wrong, room, kLabelFont, kLeastWrongFont, " wrong");
  const int font = number.font;
  y += font + 2;
  drawing.words.push_back({kPad, y, font, std::move(number.text), kWrongStyle, std::move(number.exact)});
  y += font + 2;
  drawing.words.push_back({kPad, y, font, "wrong", kWrongStyle, ""});
}

void LayTags(Drawing& drawing, const std::vector<int>& impls, int width, int top) {
  const int room = width - 2 * kPad + kPad / 2;
  int x = kPad;
  int y = top;
  for (const int impl : impls) {
    const int tagWidth = kTag.Width(impl);
    if (x > kPad && x + tagWidth > kPad + room) {
      x = kPad;
      y += kTag.height + kTag.gap;
    }
    drawing.tags.push_back({{x, y, tagWidth, kTag.height}, impl});
    x += tagWidth + kTag.gap;
  }
  drawing.height = y + kTag.height + 4;
}

Figure FigureFor(std::size_t number, int room, int most, int least, std::string_view unit) {
  std::string exact = std::to_string(number);
  if (const int font = LargestFitting(exact, room, most, least); font > 0) return {std::move(exact), font, ""};
  std::string brief = Compact(number);
  const int font = LargestFitting(brief, room, most, least);
  return {std::move(brief), font > 0 ? font : least, exact + std::string(unit)};
}

int LargestFitting(std::string_view text, int room, int most, int least) {
  for (int font = most; font >= least; --font) {
    if (BoldWidth(text, font) <= room) return font;
  }
  return 0;
}

std::string Compact(std::size_t number) {
  if (number < 1000) return std::to_string(number);
  constexpr std::array<std::string_view, 5> kUnits = {"k", "M", "G", "T", "P"};
  std::size_t scale = 1000;
  for (const std::string_view unit : kUnits) {
    // In hundredths, tenths, then units of `scale`: the first in three figures.
    std::size_t decimals = 2;
    for (std::size_t step = scale / 100; step <= scale; step *= 10, --decimals) {
      const std::size_t figures = (number + step / 2) / step;
      if (figures >= 1000) continue;
      std::string text = std::to_string(figures);
      if (decimals > 0) text.insert(text.size() - decimals, ".");
      while (decimals > 0 && text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
      return text + std::string(unit);
    }
    scale *= 1000;
  }
  return std::to_string(number);
}

void WriteRegion(std::ostream& out, Region region, const RegionRow& row, Box box, const Drawing& drawing) {
  const std::string_view name = RegionName(region);
  const Paint& paint = row.cases == 0 ? kNoCase : row.exposes != 0 ? kExposing : kExposingNothing;
  const bool wrong = row.wrong > 0;
  out << "<g data-region=\"" << XmlText(name) << "\" data-cases=\"" << row.cases << "\" data-wrong=\"" << row.wrong
      << "\">\n<title>" << XmlText(name) << "</title>\n";
  const Box shape = {box.x + kGap / 2, box.y + kGap / 2, box.width - kGap, box.height - kGap};
  WriteSwatch(out, shape, paint, wrong ? kWrongStroke : paint.stroke, wrong ? 6 : 2);
  for (const Word& word : drawing.words) {
    WriteText(out, shape.x + word.x, shape.y + word.y, word.font, word.text, word.style, word.exact);
  }
  for (const Tag& tag : drawing.tags) {
    WriteTag(out, {shape.x + tag.box.x, shape.y + tag.box.y, tag.box.width, tag.box.height}, kTag.font,
             std::to_string(tag.impl), tag.impl);
  }
  out << "</g>\n";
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
  WriteTag(out, {kMargin, y - 3, 44, kTag.height}, kTag.font, "N", 0);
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

void WriteText(std::ostream& out, int x, int y, int font, std::string_view text, std::string_view extra,
               std::string_view title) {
  out << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\"" << font << '"' << extra << '>' << XmlText(text);
  if (!title.empty()) out << "<title>" << XmlText(title) << "</title>";
  out << "</text>\n";
}

}  // namespace

}  // namespace locate_score
