// Opens the class page of --each (--format html) in headless Chromium,
// offline, at a phone's size and a laptop's, and checks what it shows against
// the `class` member and the rows of the JSON report of the same files: the
// four counts, a row a file with its score, each implementation's cells and
// the files exposing it, the twenty regions and the spread of scores. Checks
// too that the page does not scroll sideways, that no word is drawn smaller
// than it may be, that the headings sort the rows by name and by score, and
// that axe-core finds nothing against WCAG 2.1 AA. Keeps a screenshot at
// each size.
//
// Usage: node view-class.mjs PAGE.html REPORT.json SCREENSHOT_PREFIX
// Exits 77 (a skip) when no chromium is on PATH.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumOrSkip, keepOffline, screens } from "./chromium.mjs";

const [htmlPath, jsonPath, prefix] = process.argv.slice(2);
let failures = 0;
const fail = (where, what) => {
  console.error(`${where}: ${what}`);
  failures += 1;
};

// The least size any word of the page is drawn at, in CSS pixels.
const leastText = 12;
const axeTags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];
const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const report = JSON.parse(readFileSync(jsonPath, "utf8"));
const browser = chromiumOrSkip("the class page");
const context = await browser.launch({ javaScriptEnabled: true });
try {
  for (const screen of screens) await look(screen);
} finally {
  await context.close();
  browser.remove();
}
if (failures > 0) process.exit(1);
console.log(`${htmlPath}: ${report.files.length} rows, the class's counts, 20 regions and the spread as the JSON ` +
  `report says; sorted by name and score; no axe-core violation; screenshots ${prefix}.*.png`);

async function look(screen) {
  const where = `${htmlPath} at ${screen.width}x${screen.height}`;
  const page = await context.newPage();
  await page.setViewportSize({ width: screen.width, height: screen.height });
  page.on("pageerror", (error) => fail(where, `script error: ${error.message}`));
  await keepOffline(page, (url) => fail(where, `the page asked for ${url}`));
  await page.goto(pathToFileURL(resolve(htmlPath)).href);
  checkShown(where, await page.evaluate(readPage));
  await checkSorting(where, page);
  await checkAccessible(where, page);
  await page.screenshot({ path: `${prefix}.${screen.name}.png`, fullPage: true });
  await page.close();
}

// What the page shows, read in the page: counts, rows, cells, regions, bars,
// its width and the smallest text drawn.
function readPage() {
  const numbers = (selector, attribute) =>
    Object.fromEntries([...document.querySelectorAll(selector)].map((e) => [e.getAttribute(attribute), e.textContent]));
  const rows = [...document.querySelectorAll("#matrix tbody tr")].map((tr) => ({
    name: tr.querySelector("th").textContent,
    score: tr.dataset.score,
    scoreShown: tr.querySelector("td").textContent,
    verdicts: [...tr.querySelectorAll("td[data-impl]")].map((td) => td.dataset.verdict),
    marks: [...tr.querySelectorAll("td[data-impl] .mark")].map((mark) => mark.textContent),
    wrong: tr.querySelector("[data-wrong]") !== null,
    error: tr.querySelector("[data-error]")?.textContent ?? null,
  }));
  const regions = [...document.querySelectorAll("[data-region]")].map((r) => ({
    name: r.dataset.region,
    testing: r.dataset.testing,
    exposing: r.dataset.exposing,
    survivors: [...r.querySelectorAll("[data-survivor]")].map((t) => [t.dataset.survivor, t.dataset.surviving]),
  }));
  let smallest = { size: Infinity, text: "" };
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!node.textContent.trim() || element.closest(".vh, script, style")) continue;
    const size = parseFloat(getComputedStyle(element).fontSize);
    if (size < smallest.size) smallest = { size, text: node.textContent.trim() };
  }
  return {
    counts: numbers("[data-class]", "data-class"),
    exposing: numbers("td[data-exposing]", "data-exposing"),
    bars: numbers("[data-exposed]", "data-exposed"),
    barFiles: [...document.querySelectorAll("[data-exposed]")].map((b) => b.dataset.files),
    rows,
    regions,
    smallest,
    width: document.documentElement.clientWidth,
    scrollWidth: document.documentElement.scrollWidth,
  };
}

// The page's figures against the JSON report's rows and class.
function checkShown(where, shown) {
  const figures = report.class;
  const same = (what, got, want) => {
    if (String(got) !== String(want)) fail(where, `${what}: the page shows ${got}, the JSON report ${want}`);
  };
  for (const key of ["files", "scored", "notScored", "withWrongCases"]) same(key, shown.counts[key], figures[key]);
  same("rows", shown.rows.length, report.files.length);
  report.files.forEach((file, k) => {
    const row = shown.rows[k] ?? {};
    const at = `row ${k + 1}`;
    if (file.error === null) {
      same(`${at}'s score`, row.scoreShown, file.exposed);
      same(`${at}'s wrong cases marked`, row.wrong, file.wrong > 0);
    } else {
      same(`${at}'s error shown`, row.error !== null, true);
    }
  });
  for (const impl of figures.implementations) {
    const column = shown.rows.map((row) => row.verdicts[impl.number - 1]).filter(Boolean);
    const count = (verdict) => column.filter((v) => v === verdict).length;
    same(`implementation ${impl.number} exposed`, count("exposed"), impl.exposing);
    same(`implementation ${impl.number} undecided`, count("undecided"), impl.undecided);
    same(`implementation ${impl.number} survives`, count("survives"), figures.scored - impl.exposing - impl.undecided);
    same(`implementation ${impl.number}'s files exposing`, shown.exposing[impl.number], impl.exposing);
  }
  // Each shade has one mark of its own, for readers who do not tell the shades apart.
  const pairs = new Set(shown.rows.flatMap((row) => row.verdicts.map((v, i) => `${v} ${row.marks[i]}`)));
  const marks = new Set(shown.rows.flatMap((row) => row.marks));
  const verdicts = new Set(shown.rows.flatMap((row) => row.verdicts));
  if (pairs.size !== verdicts.size || marks.size !== verdicts.size) {
    fail(where, `the cells' shades and marks do not go one to one: ${[...pairs].join(", ")}`);
  }
  const byName = (list) => list.map((r) => r.name).sort().join(" ");
  same("regions", byName(shown.regions), byName(figures.regions));
  for (const region of figures.regions) {
    const drawn = shown.regions.find((r) => r.name === region.name);
    same(`${region.name} testing`, drawn?.testing, region.testing);
    same(`${region.name} exposing`, drawn?.exposing, region.exposing);
  }
  checkSurvivorTags(where, shown.regions, figures);
  same("bars", shown.barFiles.join(" "), figures.byExposed.join(" "));
  if (shown.scrollWidth > shown.width) fail(where, `the page is ${shown.scrollWidth}px wide, scrolling sideways`);
  if (shown.smallest.size < leastText) {
    fail(where, `"${shown.smallest.text}" is drawn at ${shown.smallest.size}px, under ${leastText}px`);
  }
}

// Each tag names a survivor some row's report says a probe of its region
// would expose, with the files that leave it alive.
function checkSurvivorTags(where, regions, figures) {
  const alive = new Map(figures.implementations.map((i) => [String(i.number),
    String(figures.scored - i.exposing - i.undecided)]));
  const wouldExpose = new Map(figures.regions.map((r) => [r.name, new Set()]));
  for (const one of report.reports.filter(Boolean)) {
    for (const r of one.regions) for (const n of r.wouldExpose) wouldExpose.get(r.name).add(String(n));
  }
  for (const region of regions) {
    const want = [...wouldExpose.get(region.name) ?? []].filter((n) => alive.get(n) !== "0")
      .sort((a, b) => a - b).map((n) => `${n}:${alive.get(n)}`).join(" ");
    const got = region.survivors.map(([n, k]) => `${n}:${k}`).join(" ");
    if (got !== want) fail(where, `${region.name}: survivors tagged [${got}], not [${want}]`);
  }
}

// Clicking a heading sorts the rows by it, ascending then descending.
async function checkSorting(where, page) {
  const order = () => page.evaluate(() => [...document.querySelectorAll("#matrix tbody tr")]
    .map((tr) => ({ name: tr.dataset.name, score: Number(tr.dataset.score) })));
  const before = await order();
  for (const [key, heading] of [["name", "file"], ["score", "exposed"]]) {
    const button = page.locator(`#matrix th[data-sort=${key}] button`);
    const name = await button.evaluate((b) => b.textContent);
    if (name !== heading) fail(where, `the button sorting by ${key} says "${name}", not "${heading}"`);
    for (const direction of [1, -1]) {
      await button.click();
      const rows = await order();
      const values = rows.map((row) => row[key]);
      const sorted = [...values].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0) * direction);
      if (values.join("\n") !== sorted.join("\n")) fail(where, `sorting by ${key} gives ${values.join(", ")}`);
      if (rows.length !== before.length) fail(where, `sorting by ${key} leaves ${rows.length} rows`);
    }
  }
}

// axe-core, injected into the page, against WCAG 2.1 A and AA.
async function checkAccessible(where, page) {
  await page.addScriptTag({ path: axePath });
  const violations = await page.evaluate(async (tags) => {
    const result = await globalThis.axe.run(document, { runOnly: { type: "tag", values: tags } });
    return result.violations.map((v) => `${v.id} (${v.nodes.length}): ${v.help}; ${v.nodes[0]?.target.join(" ")}`);
  }, axeTags);
  for (const violation of violations) fail(where, `axe-core: ${violation}`);
}
