// The class page of --each: one HTML page, offline and readable without any
// script, of the class's figures, a row a file against the thirteen faulty
// implementations, the map of where the class's cases fall and the spread of
// scores.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "score/reports/class_words.h"
#include "score/reports/locator_checks.h"
#include "score/reports/map_report.h"
#include "score/reports/report_formats.h"
#include "score/reports/rows.h"
#include "score/reports/wording.h"
#include "score/reports/xml_text.h"
#include "score/scoring/class_figures.h"
#include "score/scoring/regions.h"

namespace locate_score {

namespace {

// The summary line, the class's title and its four counts, each a
// `data-class` element named as the JSON's `class` member names it.
void WriteFigures(std::ostream& out, std::string_view summary, const ClassFigures& figures, const ClassWords& words);
// A row a file, a cell an implementation marked exposed, survives or
// undecided by a symbol and hidden words as well as its shade; then a row of
// the files exposing each.
void WriteMatrix(std::ostream& out, std::span<const FileResults> files, const ClassFigures& figures);
// Writes the single heading row: name, score, a column for each faulty implementation, then notes.
// The body rows and the foot have to add up to the same width, three columns more than there are
// faulty implementations.
void WriteMatrixHead(std::ostream& out);
// Takes its text from RowCells, using for name and score the same column numbers that
// WriteMatrixHead passes to ColumnHeading. A file with an error gets a short row without verdicts;
// a scored one gets a verdict cell for each faulty implementation.
void WriteMatrixRow(std::ostream& out, const FileResults& file);
// The cell of implementation `impl` for a scored row.
void WriteVerdictCell(std::ostream& out, const FileResults& file, int impl);
// The totals go into a tfoot, outside the tbody whose rows the script reorders, so they stay at
// the bottom however the matrix is sorted.
void WriteMatrixFoot(std::ostream& out, const ClassFigures& figures);
// The twenty regions laid out as the map lays them, each shaded by the share
// of scored files with a case there, and tagged with the survivors its
// probes expose, each with the files that leave it alive.
void WriteClassMap(std::ostream& out, const ClassFigures& figures);
// Serves both grids: with a `cell` the region is placed where the map has it; with null it carries
// no placement and takes the next free place in the grid around it.
void WriteRegion(std::ostream& out, const ClassFigures& figures, Region region, const MapCell* cell);
// The scored files by the number of implementations they expose, 0 to 13,
// as bars as tall as their share of the tallest.
void WriteSpread(std::ostream& out, const ClassFigures& figures, const ClassWords& words);
// Which of the five shades a region takes: 0 for no file, then by quarters
// of the scored files.
std::size_t ShareShade(std::size_t testing, std::size_t scored);
// Gives " (66%)" for 2 of 3, rounded down, with a leading space so that it can follow a count
// directly. A whole of 0 gives an empty string, which also avoids dividing by zero.
std::string Percent(std::size_t part, std::size_t whole);

// The symbol and the words of a cell's verdict, its class the shade.
struct Mark {
  // Written both as the CSS class and as the data-verdict value, so it has to match a selector in
  // kStyle.
  std::string_view shade;
  // In UTF-8, the charset the page declares; marked aria-hidden wherever it is written, so that
  // `words` carry the meaning for a screen reader.
  std::string_view symbol;
  // Visible in the legend, visually hidden in the cells.
  std::string_view words;
};
constexpr Mark kExposedMark = {"exposed", "\xE2\x9C\x93", "exposed"};        // a check mark
constexpr Mark kSurvivesMark = {"survives", "\xE2\x9C\x97", "survives"};     // a ballot x
constexpr Mark kUndecidedMark = {"undecided", "?", "undecided"};

// The selectors pair with names written further down: exposed, survives and undecided with the
// shades of the marks, shade0 to shade4 with the results of ShareShade, and #matrix with the id
// the script looks up too. The vh class clips text to a pixel rather than using display:none,
// which would hide it from screen readers as well. The list items of .bars are given the full
// height because the bars inside them are sized in percent, and min-height leaves a thin line for
// a count of 0.
constexpr std::string_view kStyle =
    "body{font:16px/1.45 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;color:#212121;"
    "background:#fff;margin:0}\n"
    "main{max-width:1200px;margin:0 auto;padding:.5em 1em 2em}\n"
    "h1{font-size:1.5em;margin:.4em 0}h2{font-size:1.2em;margin:1.4em 0 .4em}h3{font-size:1em}\n"
    ".vh{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}\n"
    ".figures{display:flex;flex-wrap:wrap;gap:.5em 1.5em;margin:.5em 0}\n"
    ".figures div{display:flex;flex-direction:column-reverse}.figures dd{margin:0;font-size:1.6em;font-weight:bold}\n"
    ".legend{display:flex;flex-wrap:wrap;gap:.3em 1.2em;padding:0;list-style:none}\n"
    ".scroll{overflow-x:auto;max-width:100%;position:relative}\n"
    "#matrix{border-collapse:collapse;font-size:.9em}\n"
    "#matrix th,#matrix td{border:1px solid #bdbdbd;padding:.2em .35em;text-align:center}\n"
    "#matrix th[scope=row]{text-align:left;font-weight:normal;min-width:9em;max-width:16em;overflow-wrap:anywhere}\n"
    "#matrix th button{font:inherit;font-weight:bold;color:inherit;background:none;border:0;padding:0;"
    "cursor:pointer;text-decoration:underline}\n"
    "#matrix th[aria-sort=ascending] button::after{content:\" \\25B2\" / \"\"}\n"
    "#matrix th[aria-sort=descending] button::after{content:\" \\25BC\" / \"\"}\n"
    "#matrix td.notes,#matrix td.error{text-align:left;min-width:8em}\n"
    ".exposed{background:#c8e6c9;color:#1b5e20}.survives{background:#ffcdd2;color:#b71c1c}\n"
    ".undecided{background:#eeeeee;color:#424242}.mark{font-weight:bold;display:inline-block;min-width:1.1em}\n"
    ".wrong{color:#b71c1c;font-weight:bold}.error{background:#fff3e0;text-align:left}\n"
    ".map,.refused{display:grid;gap:4px;font-size:.8em}\n"
    ".map{grid-template-columns:minmax(0,15fr) minmax(0,16fr) minmax(0,24fr) minmax(0,16fr) minmax(0,15fr)}\n"
    ".refused{grid-template-columns:repeat(3,minmax(0,1fr))}\n"
    ".region{border:2px solid #616161;border-radius:6px;padding:.3em;min-height:5em;overflow-wrap:break-word}\n"
    ".region .name{display:block;color:#424242}.region .count{display:block;font-weight:bold}\n"
    ".shade0{background:#fafafa;border-style:dashed}.shade1{background:#e3f2fd}.shade2{background:#bbdefb}\n"
    ".shade3{background:#90caf9}.shade4{background:#64b5f6}\n"
    ".tag{display:inline-block;background:#4527a0;color:#fff;border-radius:4px;padding:0 .3em;margin:.15em .15em 0 0;"
    "font-weight:bold}\n"
    ".bars{display:flex;align-items:flex-end;gap:3px;height:12em;padding:0;margin:0;list-style:none;"
    "max-width:40em}\n"
    ".bars li{flex:1;display:flex;flex-direction:column;justify-content:flex-end;align-items:center;height:100%;"
    "font-size:.8em}\n"
    ".bars .bar{width:100%;background:#1565c0;min-height:1px}.bars .exposed-count{font-weight:bold}\n"
    "@media (max-width:600px){main{padding:.5em}}\n";

// Sorts the matrix by a column whose heading is clicked; without it the
// rows stay in the order of the files.
constexpr std::string_view kSortScript = R"(for (const th of document.querySelectorAll("#matrix th[data-sort]")) {
  const button = document.createElement("button");
  button.type = "button";
  button.append(...th.childNodes);
  th.append(button);
  button.addEventListener("click", () => {
    const up = th.getAttribute("aria-sort") !== "ascending";
    for (const other of document.querySelectorAll("#matrix th[data-sort]")) other.removeAttribute("aria-sort");
    th.setAttribute("aria-sort", up ? "ascending" : "descending");
    const key = (row) => th.dataset.sort === "score" ? Number(row.dataset.score) : row.dataset.name;
    const body = document.querySelector("#matrix tbody");
    const rows = [...body.rows].sort((a, b) => {
      const x = key(a), y = key(b);
      return (x < y ? -1 : x > y ? 1 : 0) * (up ? 1 : -1);
    });
    body.append(...rows);
  });
}
)";

}  // namespace

// Works out the figures once and hands them to each section, so the counts, the foot of the
// matrix, the map and the bars agree. The files themselves are needed only for the summary line
// and the matrix rows. The style parameter has no effect here.
void WriteHtmlRows(std::ostream& out, std::span<const FileResults> files, ReportStyle /*style*/) {
  const ClassFigures figures = ClassFiguresOf(files);
  const ClassWords words = ClassWordsOf(figures);
  // Escaped here once for both its uses, the title and the paragraph under the heading.
  // WriteFigures writes it as it comes; escaping it again would show an ampersand as its entity.
  const std::string summary = XmlText(EachSummaryLine(files));
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>locate-score: "
      << summary << "</title>\n<style>\n" << kStyle << "</style>\n</head>\n<body>\n<main>\n";
  WriteFigures(out, summary, figures, words);
  WriteMatrix(out, files, figures);
  WriteClassMap(out, figures);
  WriteSpread(out, figures, words);
  // The script comes after the table because it looks up the headings as soon as it runs; in the
  // head it would find none.
  out << "</main>\n<script>\n" << kSortScript << "</script>\n</body>\n</html>\n";
}

namespace {

void WriteFigures(std::ostream& out, std::string_view summary, const ClassFigures& figures, const ClassWords& words) {
  out << "<h1>locate-score: the class</h1>\n<p id=\"summary\">" << summary << "</p>\n";
  // The title is left out when no file was scored; the counts below are still written, zeros
  // included.
  if (figures.scored > 0) out << R"(<p id="class-title">)" << XmlText(words.title) << "</p>\n";
  // `key` is the name a reader of the markup finds the count by, `words` the label people see;
  // only the label may be reworded freely.
  const struct {
    std::string_view key, words;
    std::size_t count;
  } counts[] = {{"files", "files", figures.files},
                {"scored", "scored", figures.scored},
                {"notScored", "not scored", figures.notScored},
                {"withWrongCases", "with wrong cases", figures.withWrongCases}};
  out << "<dl class=\"figures\">\n";
  for (const auto& count : counts) {
    // The label precedes its number in the markup, as a description list requires; the
    // column-reverse in kStyle then draws the number above it.
    out << "<div><dt>" << count.words << R"(</dt><dd data-class=")" << count.key << R"(">)" << count.count
        << "</dd></div>\n";
  }
  out << "</dl>\n";
}

void WriteMatrix(std::ostream& out, std::span<const FileResults> files, const ClassFigures& figures) {
  out << "<h2 id=\"matrix-heading\">Files and the faulty implementations they expose</h2>\n<ul class=\"legend\">\n";
  // The legend is made from the same marks as the cells, so a changed symbol or wording shows in
  // both.
  for (const Mark& mark : {kExposedMark, kSurvivesMark, kUndecidedMark}) {
    out << R"(<li><span class="mark )" << mark.shade << R"(" aria-hidden="true">)" << mark.symbol << "</span> "
        << mark.words << "</li>\n";
  }
  // The table may be wider than the window, so it scrolls in a box of its own. The tabindex lets
  // the keyboard reach and scroll that box, and the label names it by the heading's id.
  out << "</ul>\n<div class=\"scroll\" role=\"region\" aria-labelledby=\"matrix-heading\" tabindex=\"0\">\n"
         "<table id=\"matrix\">\n";
  WriteMatrixHead(out);
  out << "<tbody>\n";
  for (const FileResults& file : files) WriteMatrixRow(out, file);
  out << "</tbody>\n";
  WriteMatrixFoot(out, figures);
  out << "</table>\n</div>\n";
}

void WriteMatrixHead(std::ostream& out) {
  // Only these two headings have data-sort, which makes the script turn them into buttons. The
  // value "score" compares the rows' data-score as numbers; another value falls back to comparing
  // data-name as text.
  out << R"(<thead><tr><th scope="col" data-sort="name">)" << ColumnHeading(0)
      << R"(</th><th scope="col" data-sort="score">)" << ColumnHeading(5) << "</th>";
  // Starts at 1 because the faulty implementations are numbered from 1. The heading shows just the
  // number to keep the column narrow, with the full name in hidden words.
  for (int impl = 1; impl < ImplCount; ++impl) {
    out << R"(<th scope="col"><span aria-hidden="true">)" << impl << R"(</span><span class="vh">)"
        << XmlText(ImplementationName(impl)) << "</span></th>";
  }
  out << "<th scope=\"col\">notes</th></tr></thead>\n";
}

void WriteMatrixRow(std::ostream& out, const FileResults& file) {
  const auto cells = RowCells(file);
  const std::string name = XmlText(cells[0]);
  // An empty error is what marks a file as scored, here as in the part writer.
  const bool scored = file.error.empty();
  // A file not scored counts as -1, below a scored file that exposes 0, so sorting by score keeps
  // the two kinds apart.
  out << R"(<tr data-name=")" << name << R"(" data-score=")" << (scored ? file.results.score.exposedCount : -1)
      << R"("><th scope="row">)" << name << "</th>";
  if (!scored) {
    // The error spans the verdict columns and the notes: with 13 faulty implementations that is
    // 14, which with the name and "not scored" makes the full 16 columns.
    out << R"(<td>not scored</td><td class="error" colspan=")" << FaultyCount + 1 << R"(" data-error>)"
        << XmlText(cells[8]) << "</td></tr>\n";
    return;
  }
  out << "<td>" << cells[5] << "</td>";
  for (int impl = 1; impl < ImplCount; ++impl) WriteVerdictCell(out, file, impl);
  out << R"(<td class="notes">)";
  // The count of wrong cases is put before the notes and only when there are some, since the
  // matrix has no column for it.
  if (file.results.score.wrongCount > 0) out << R"(<span class="wrong" data-wrong>)" << cells[4] << " wrong</span> ";
  out << XmlText(cells[8]) << "</td></tr>\n";
}

void WriteVerdictCell(std::ostream& out, const FileResults& file, int impl) {
  const std::optional<bool> exposes = RowExposes(file, impl);
  // The missing verdict is tested first, as `exposes` may be dereferenced only when it holds a
  // value. All three choices are constants, so the reference stays valid.
  const Mark& mark = !exposes ? kUndecidedMark : *exposes ? kExposedMark : kSurvivesMark;
  out << R"(<td class=")" << mark.shade << R"(" data-impl=")" << impl << R"(" data-verdict=")" << mark.shade
      << R"("><span class="mark" aria-hidden="true">)" << mark.symbol << R"(</span><span class="vh">)"
      << mark.words << "</span></td>";
}

void WriteMatrixFoot(std::ostream& out, const ClassFigures& figures) {
  // The empty cell stands under the score column; without it each total would sit one
  // implementation too far left.
  out << R"(<tfoot><tr><th scope="row">files exposing it</th><td></td>)";
  for (int impl = 1; impl < ImplCount; ++impl) {
    out << R"(<td data-exposing=")" << impl << R"(">)" << figures.implementations[ImplIndex(impl)].exposing << "</td>";
  }
  out << "<td>of " << figures.scored << " scored</td></tr></tfoot>\n";
}

void WriteClassMap(std::ostream& out, const ClassFigures& figures) {
  out << "<h2 id=\"map-heading\">Where the class's cases fall</h2>\n"
         "<p>Each region is shaded by the share of scored files with a case there, darker for more. "
         R"(A tag <span class="tag">N: K</span> marks survivor N, which a case there would expose, )"
         "and the K files that leave it alive.</p>\n<div class=\"map\" id=\"class-map\">\n";
  // These cells carry their own grid positions, so the order of kMapCells sets the reading order
  // of the markup, not the layout.
  for (const MapCell& cell : kMapCells) WriteRegion(out, figures, cell.region, &cell);
  out << "</div>\n<h3>" << kRefusedHeading << "</h3>\n<div class=\"refused\">\n";
  for (const Region region : kMapRefused) WriteRegion(out, figures, region, nullptr);
  out << "</div>\n";
}

void WriteRegion(std::ostream& out, const ClassFigures& figures, Region region, const MapCell* cell) {
  // The region's value is its index into the figures; `at` throws for one out of range instead of
  // reading past the end.
  const ClassRegion& row = figures.regions.at(static_cast<std::size_t>(region));
  out << R"(<div class="region shade)" << ShareShade(row.testing, figures.scored) << R"(" data-region=")"
      << RegionName(region) << R"(" data-testing=")" << row.testing << R"(" data-exposing=")" << row.exposing << '"';
  if (cell != nullptr) {
    // Map cells count from 0 and CSS grid lines from 1, hence the added 1: column 1 over 3 columns
    // becomes "2 / span 3".
    out << R"( style="grid-column:)" << cell->column + 1 << " / span " << cell->columns << ";grid-row:" << cell->row + 1
        << " / span " << cell->rows << '"';
  }
  out << R"(><span class="name">)" << RegionName(region) << R"(</span><span class="count">)" << row.testing << " of "
      << figures.scored << " files" << Percent(row.testing, figures.scored) << "</span>";
  // One tag for each implementation that a case in this region would expose. The number in it
  // counts files over the whole class, not just those without a case here, so an implementation
  // has the same number in each region that tags it.
  for (const int impl : ImplementationsOf(row.wouldExpose)) {
    const std::size_t alive = figures.implementations[ImplIndex(impl)].surviving;
    // An implementation that no scored file leaves alive is no survivor and gets no tag.
    if (alive == 0) continue;
    out << R"(<span class="tag" data-survivor=")" << impl << R"(" data-surviving=")" << alive << R"(">)" << impl << ": "
        << alive << R"(<span class="vh"> (survivor )" << impl << ", left alive by " << alive
        << (alive == 1 ? " file" : " files") << ")</span></span>";
  }
  out << "</div>\n";
}

void WriteSpread(std::ostream& out, const ClassFigures& figures, const ClassWords& words) {
  out << "<h2 id=\"spread-heading\">Files by number exposed</h2>\n";
  if (figures.scored > 0) out << "<p>" << XmlText(words.spread) << "</p>\n";
  // At least 1, so that a class with no scored file, where each count is 0, does not divide by
  // zero below.
  const std::size_t tallest = std::max<std::size_t>(1, *std::ranges::max_element(figures.byExposed));
  out << "<ol class=\"bars\" aria-labelledby=\"spread-heading\">\n";
  for (std::size_t exposed = 0; exposed < figures.byExposed.size(); ++exposed) {
    const std::size_t count = figures.byExposed.at(exposed);
    // The tallest bar takes 80% of the height, leaving the rest for the numbers above and below
    // it. With 12 files in the tallest, a count of 3 gives 3 * 80 / 12, a height of 20%.
    out << R"(<li data-exposed=")" << exposed << R"(" data-files=")" << count << R"("><span>)" << count
        << R"(<span class="vh">)" << (count == 1 ? " file exposes " : " files expose ") << "</span></span>"
        << R"(<span class="bar" style="height:)" << count * 80 / tallest << R"(%"></span><span class="exposed-count">)"
        << exposed << "</span></li>\n";
  }
  out << "</ol>\n<p class=\"axis\">Under each bar, a number of implementations exposed; above it, the files "
         "that expose that many.</p>\n";
}

std::size_t ShareShade(std::size_t testing, std::size_t scored) {
  if (testing == 0 || scored == 0) return 0;
  // Four times the share, rounded up, so that a single file already gets shade 1 and only a full
  // class can reach 4 through equality. Of 12 scored files, 3 give (12 + 11) / 12 = 1, 4 give 27 /
  // 12 = 2, and all 12 give 59 / 12 = 4. It relies on `testing` being no more than `scored`;
  // beyond that the result could pass 4, for which kStyle has no shade.
  return (testing * 4 + scored - 1) / scored;
}

std::string Percent(std::size_t part, std::size_t whole) {
  // Without scored files a region then reads "0 of 0 files", with no percentage after it.
  if (whole == 0) return {};
  return " (" + std::to_string(part * 100 / whole) + "%)";
}

}  // namespace

}  // namespace locate_score
