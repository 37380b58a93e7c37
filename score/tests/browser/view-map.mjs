// Opens locate-score's map (--format map) and its HTML page in headless
// Chromium, offline, at a phone's size and a laptop's, and checks what they
// draw against the run's JSON report: every region once with its cases and
// wrong cases, a tag for each survivor on exactly the regions whose probes
// expose it and nowhere else, each tag within its region, everything within
// the screen's width, and the summary line as the map's title. Keeps a
// screenshot of each at each size.
//
// Usage: node view-map.mjs MAP.svg REPORT.html REPORT.json SCREENSHOT_PREFIX
// Exits 77 (a skip) when no chromium is on PATH.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumOrSkip, keepOffline } from "./chromium.mjs";

const [svgPath, htmlPath, jsonPath, prefix] = process.argv.slice(2);
const expected = JSON.parse(readFileSync(jsonPath, "utf8"));
let failures = 0;
const fail = (where, what) => {
  console.error(`${where}: ${what}`);
  failures += 1;
};

// The sizes a reader looks at the map on, and the least a count's and any
// word's height may be drawn at on each, in CSS pixels.
const screens = [
  { name: "phone", width: 390, height: 844 },
  { name: "laptop", width: 1400, height: 900 },
];
const leastCount = 16;
const leastWord = 8;

const browser = chromiumOrSkip("the map");

if (!Array.isArray(expected.regions) || expected.regions.length !== 20) {
  fail(jsonPath, `the report has ${expected.regions?.length ?? "no"} regions, not 20`);
  process.exit(1);
}
const surviving = new Set(expected.summary.survivingImplementations);
// What each region should show: its figures and the survivors its probes expose.
const wanted = new Map(expected.regions.map((r) => [r.name, {
  cases: r.cases,
  wrong: r.wrong,
  survivors: r.wouldExpose.filter((n) => surviving.has(n)).sort((a, b) => a - b),
}]));

const context = await browser.launch({ javaScriptEnabled: true });
try {
  for (const screen of screens) {
    for (const [what, path] of [["map", svgPath], ["page", htmlPath]]) {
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
        checkMap(where, shown, screen);
      }
      await page.screenshot({ path: `${prefix}.${what}-${screen.name}.png` });
      await page.close();
    }
  }
} finally {
  await context.close();
  browser.remove();
}
if (failures > 0) process.exit(1);
console.log(`${svgPath} and ${htmlPath}: 20 regions and ${[...wanted.values()].reduce((n, r) => n + r.survivors.length, 0)} ` +
  `survivor tags as the JSON report says; screenshots ${prefix}.*.png`);

// What the map in the document draws, read in the page: its title, each
// region's attributes, tags and box, and the sizes its words are drawn at.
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
    survivors: [...g.querySelectorAll("[data-survivor]")].map((t) => ({ number: t.dataset.survivor, box: box(t) })),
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

function checkMap(where, shown, screen) {
  if (shown.title !== expected.summary.line) fail(where, `the map's title is "${shown.title}", not "${expected.summary.line}"`);
  if (shown.standalone && shown.documentTitle !== expected.summary.line) {
    fail(where, `the document's title is "${shown.documentTitle}"`);
  }
  const names = shown.regions.map((r) => r.name);
  if (names.length !== 20 || new Set(names).size !== 20) fail(where, `regions drawn: ${names.join(", ")}`);
  let tagged = 0;
  for (const region of shown.regions) {
    const want = wanted.get(region.name);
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
    for (const tag of region.survivors) {
      const b = tag.box;
      const r = region.box;
      if (b.left < r.left || b.right > r.right || b.top < r.top || b.bottom > r.bottom) {
        fail(where, `${region.name}: the tag of ${tag.number} is drawn outside the region`);
      }
    }
    if (region.countHeight < leastCount) fail(where, `${region.name}: its count is ${region.countHeight}px high`);
  }
  if (shown.tags !== tagged) fail(where, `${shown.tags - tagged} survivor tags outside any region`);
  if (shown.leastWord < leastWord) fail(where, `a word of the map is drawn ${shown.leastWord}px high`);
  if (shown.box.left < 0 || shown.box.right > screen.width) fail(where, "the map is wider than the screen");
  if (shown.viewport.scrollWidth > shown.viewport.width && shown.standalone) fail(where, "the map scrolls sideways");
  if (shown.standalone && shown.box.bottom > screen.height + 1) fail(where, "the map is taller than the screen");
}
