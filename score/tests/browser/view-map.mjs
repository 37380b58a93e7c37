// Opens locate-score's map (--format map) and its HTML page in headless
// Chromium, offline, at a phone's size and a laptop's, and checks what they
// draw against the run's JSON report: every region once with its cases and
// wrong cases, a tag for each survivor on exactly the regions whose probes
// expose it and nowhere else, everything within the screen's width, and the
// summary line as the map's title. Checks what the browser lays out too:
// every word, count and tag of a region wholly within its box, no two regions
// overlapping, and every tag of one size. Keeps a screenshot of each at each
// size. With --layout, checks only the layout of each map given.
//
// Usage: node view-map.mjs MAP.svg REPORT.html REPORT.json SCREENSHOT_PREFIX
//        node view-map.mjs --layout MAP.svg...
// Exits 77 (a skip) when no chromium is on PATH.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumOrSkip, keepOffline, screens } from "./chromium.mjs";

const layoutOnly = process.argv[2] === "--layout";
const [svgPath, htmlPath, jsonPath, prefix] = process.argv.slice(2);
let failures = 0;
const fail = (where, what) => {
  console.error(`${where}: ${what}`);
  failures += 1;
};

// The least a count's and any word's height may be drawn at on each screen,
// in CSS pixels.
const leastCount = 16;
const leastWord = 8;

const wanted = layoutOnly ? null : wantedRegions(JSON.parse(readFileSync(jsonPath, "utf8")));
const browser = chromiumOrSkip("the map");
const context = await browser.launch({ javaScriptEnabled: true });
try {
  if (layoutOnly) {
    for (const path of process.argv.slice(3)) {
      for (const screen of screens) await look(path, screen, (where, shown) => checkLayout(where, shown, screen));
    }
  } else {
    for (const screen of screens) {
      for (const [what, path] of [["map", svgPath], ["page", htmlPath]]) {
        await look(path, screen, (where, shown) => {
          checkMap(where, shown, screen, wanted);
          checkLayout(where, shown, screen);
        }, `${prefix}.${what}-${screen.name}.png`);
      }
    }
  }
} finally {
  await context.close();
  browser.remove();
}
if (failures > 0) process.exit(1);
if (layoutOnly) {
  console.log(`${process.argv.length - 3} maps: every word, count and tag within its region`);
} else {
  console.log(`${svgPath} and ${htmlPath}: 20 regions and ${[...wanted.regions.values()].reduce((n, r) => n + r.survivors.length, 0)} ` +
    `survivor tags as the JSON report says, each within its region; screenshots ${prefix}.*.png`);
}

// Opens `path` at `screen`'s size, hands what its map draws to `check`, and
// keeps a screenshot at `screenshot` when given one.
async function look(path, screen, check, screenshot) {
  const where = `${path} at ${screen.width}x${screen.height}`;
  const page = await context.newPage();
  await page.setViewportSize({ width: screen.width, height: screen.height });
  page.on("pageerror", (error) => fail(where, `script error: ${error.message}`));
  await keepOffline(page, (url) => fail(where, `the page asked for ${url}`));
  await page.goto(pathToFileURL(resolve(path)).href);
  const shown = await page.evaluate(readMap);
  if (!shown) {
    fail(where, "no map");
  } else {
    check(where, shown);
  }
  if (screenshot) await page.screenshot({ path: screenshot });
  await page.close();
}

// What each region should show, by the JSON report: its figures and the
// survivors its probes expose; an exit when the report is not of 20 regions.
function wantedRegions(expected) {
  if (!Array.isArray(expected.regions) || expected.regions.length !== 20) {
    fail(jsonPath, `the report has ${expected.regions?.length ?? "no"} regions, not 20`);
    process.exit(1);
  }
  const surviving = new Set(expected.summary.survivingImplementations);
  return {
    line: expected.summary.line,
    regions: new Map(expected.regions.map((r) => [r.name, {
      cases: r.cases,
      wrong: r.wrong,
      survivors: r.wouldExpose.filter((n) => surviving.has(n)).sort((a, b) => a - b),
    }])),
  };
}

// What the map in the document draws, read in the page: its title, each
// region's attributes, box, words and tags as laid out, and the sizes its
// words are drawn at.
function readMap() {
  const svg = document.querySelector("svg#locate-score-map");
  if (!svg) return null;
  const box = (element) => {
    const b = element.getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, height: b.height };
  };
  const regions = [...svg.querySelectorAll("[data-region]")].map((g) => ({
    name: g.dataset.region,
    cases: g.dataset.cases,
    wrong: g.dataset.wrong,
    survivors: [...g.querySelectorAll("[data-survivor]")].map((t) => ({
      number: t.dataset.survivor,
      box: box(t),
      size: `${t.querySelector("rect").getAttribute("height")} high, its number ${t.querySelector("text").getAttribute("font-size")}`,
    })),
    words: [...g.querySelectorAll(":scope > text")].map((t) => ({ text: t.textContent, box: box(t) })),
    box: box(g.querySelector("rect")),
    countHeight: box(g.querySelector("text[font-weight=bold]")).height,
  }));
  return {
    title: svg.querySelector(":scope > title")?.textContent ?? null,
    documentTitle: document.title,
    standalone: document.documentElement === svg,
    tags: svg.querySelectorAll("[data-survivor]").length,
    regions,
    box: box(svg),
    leastWord: Math.min(...[...svg.querySelectorAll("text")].map((t) => box(t).height)),
    viewport: { width: document.documentElement.clientWidth, scrollWidth: document.documentElement.scrollWidth },
  };
}

// The map's figures and tags against what the JSON report says of them.
function checkMap(where, shown, screen, wanted) {
  if (shown.title !== wanted.line) fail(where, `the map's title is "${shown.title}", not "${wanted.line}"`);
  if (shown.standalone && shown.documentTitle !== wanted.line) {
    fail(where, `the document's title is "${shown.documentTitle}"`);
  }
  const names = shown.regions.map((r) => r.name);
  if (names.length !== 20 || new Set(names).size !== 20) fail(where, `regions drawn: ${names.join(", ")}`);
  let tagged = 0;
  for (const region of shown.regions) {
    const want = wanted.regions.get(region.name);
    if (!want) {
      fail(where, `a region ${JSON.stringify(region.name)} the report does not have`);
      continue;
    }
    if (region.cases !== String(want.cases)) fail(where, `${region.name}: data-cases ${region.cases}, not ${want.cases}`);
    if (region.wrong !== String(want.wrong)) fail(where, `${region.name}: data-wrong ${region.wrong}, not ${want.wrong}`);
    const tags = region.survivors.map((t) => Number(t.number)).sort((a, b) => a - b);
    if (tags.join(" ") !== want.survivors.join(" ")) {
      fail(where, `${region.name}: survivors tagged [${tags.join(" ")}], not [${want.survivors.join(" ")}]`);
    }
    tagged += tags.length;
  }
  if (shown.tags !== tagged) fail(where, `${shown.tags - tagged} survivor tags outside any region`);
  if (shown.viewport.scrollWidth > shown.viewport.width && shown.standalone) fail(where, "the map scrolls sideways");
  if (shown.standalone && shown.box.bottom > screen.height + 1) fail(where, "the map is taller than the screen");
}

// What the browser laid out: each region's words, count and tags wholly
// within its box and none over another on its line, no region over another,
// tags of one size, words large enough to read, and the map within the
// screen's width.
function checkLayout(where, shown, screen) {
  const inside = (b, r) => b.left >= r.left && b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom;
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  // Two things on one line, sharing more than half the height of the shorter.
  const overlap = (a, b) => !apart(a, b) &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > Math.min(a.height, b.height) / 2;
  const px = (b) => `${Math.round(b.left)},${Math.round(b.top)} to ${Math.round(b.right)},${Math.round(b.bottom)}`;
  for (const [k, region] of shown.regions.entries()) {
    for (const word of region.words) {
      if (!inside(word.box, region.box)) {
        fail(where, `${region.name}: "${word.text}" is drawn at ${px(word.box)}, beyond its box ${px(region.box)}`);
      }
    }
    for (const tag of region.survivors) {
      if (!inside(tag.box, region.box)) {
        fail(where, `${region.name}: the tag of ${tag.number} is drawn at ${px(tag.box)}, beyond its box ${px(region.box)}`);
      }
    }
    const drawn = [...region.words.map((w) => ({ what: `"${w.text}"`, box: w.box })),
      ...region.survivors.map((t) => ({ what: `the tag of ${t.number}`, box: t.box }))];
    for (const [j, one] of drawn.entries()) {
      for (const other of drawn.slice(j + 1)) {
        if (overlap(one.box, other.box)) fail(where, `${region.name}: ${one.what} and ${other.what} overlap`);
      }
    }
    for (const other of shown.regions.slice(k + 1)) {
      if (!apart(region.box, other.box)) fail(where, `${region.name} and ${other.name} overlap`);
    }
    if (region.countHeight < leastCount) fail(where, `${region.name}: its count is ${region.countHeight}px high`);
  }
  const sizes = new Map(shown.regions.flatMap((r) => r.survivors.map((t) => [t.size, `${r.name}'s ${t.number}`])));
  if (sizes.size > 1) fail(where, `tags of ${sizes.size} sizes: ${[...sizes].map(([size, tag]) => `${tag} ${size}`).join("; ")}`);
  if (shown.leastWord < leastWord) fail(where, `a word of the map is drawn ${shown.leastWord}px high`);
  if (shown.box.left < 0 || shown.box.right > screen.width) fail(where, "the map is wider than the screen");
}
