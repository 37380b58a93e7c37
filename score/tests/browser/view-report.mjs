// Opens locate-score's HTML report from disk in headless Chromium, offline,
// and checks what the report viewer draws against the run's JSON report: the
// killed and surviving counts, every case in the Tests tab, and the mutants
// each case kills. Checks too that above the viewer, with scripts and
// without, the page says the summary line, the wrong cases and the runs not
// made. Keeps a screenshot of the locator's source with its mutants.
//
// Usage: node view-report.mjs REPORT.html REPORT.json SCREENSHOT.png
// Exits 77 (a skip) when no chromium is on PATH.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumOrSkip, keepOffline } from "./chromium.mjs";

const [htmlPath, jsonPath, screenshotPath] = process.argv.slice(2);
const expected = JSON.parse(readFileSync(jsonPath, "utf8"));
let failures = 0;
const fail = (what) => {
  console.error(`${htmlPath}: ${what}`);
  failures += 1;
};

const browser = chromiumOrSkip("the page");
const launch = (javaScriptEnabled) => browser.launch({ javaScriptEnabled, viewport: { width: 1280, height: 900 } });
let context = await launch(true);
try {
  const page = await context.newPage();
  await page.addInitScript(() => {
    // The element at the end of `path`, each step looked up in the shadow DOM
    // of the one before it, from the report app's.
    globalThis.viewer = (...path) => {
      let root = document.querySelector("mutation-test-report-app")?.shadowRoot;
      let element = null;
      for (const step of path) {
        element = root?.querySelector(step) ?? null;
        root = element?.shadowRoot;
      }
      return element;
    };
  });
  page.on("pageerror", (error) => fail(`script error: ${error.message}`));
  // Offline: anything but the file itself is refused, and counted as a failure.
  await keepOffline(page, (url) => fail(`the page asked for ${url}`));
  await page.goto(pathToFileURL(resolve(htmlPath)).href);
  await checkCounts(page);
  await checkVerdict(page, "with the viewer");
  await checkTests(page);
  await page.goto(`${pathToFileURL(resolve(htmlPath)).href}#mutant/locator.cpp`);
  await page.waitForFunction(() => viewer("mte-mutant-view", "mte-file"));
  // The first mutant shown (the viewer shows survivors first) picked, its drawer open.
  await page.evaluate(async () => {
    const file = viewer("mte-mutant-view", "mte-file").shadowRoot;
    const mutant = file.querySelector("[data-mutant-id]");
    window.scrollTo(0, 0);
    mutant?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await new Promise((done) => setTimeout(done, 500));
  });
  await page.screenshot({ path: screenshotPath });
  await context.close();
  context = await launch(false);
  const plain = await context.newPage();
  await plain.goto(pathToFileURL(resolve(htmlPath)).href);
  await checkVerdict(plain, "without scripts");
} finally {
  await context.close();
  browser.remove();
}
if (failures > 0) process.exit(1);
console.log(`${htmlPath}: the viewer shows ${expected.summary.exposed} killed, ` +
  `${13 - expected.summary.exposed} surviving and ${expected.cases.length} tests; screenshot ${screenshotPath}`);

// The killed and survived figures of the "All files" row of the mutants tab.
async function checkCounts(page) {
  await page.waitForFunction(() => viewer("mte-mutant-view", "mte-metrics-table", "tbody tr"));
  const shown = await page.evaluate(() => {
    const row = viewer("mte-mutant-view", "mte-metrics-table", "tbody tr");
    const cell = (key) => row.querySelector(`td[aria-describedby="tooltip-${key}"]`)?.textContent.trim();
    return { title: document.title, killed: Number(cell("killed")), survived: Number(cell("survived")) };
  });
  if (shown.killed !== expected.summary.exposed) fail(`${shown.killed} killed shown, not ${expected.summary.exposed}`);
  const surviving = 13 - expected.summary.exposed;
  if (shown.survived !== surviving) fail(`${shown.survived} survived shown, not ${surviving}`);
  // The document's title has its runs of white space made one blank.
  for (const file of new Set(expected.cases.map((c) => c.file))) {
    if (!shown.title.includes(oneLine(file))) fail(`the title "${shown.title}" does not name ${JSON.stringify(file)}`);
  }
}

// The lines above the viewer: there, shown, and saying the summary line, each
// wrong case with its expected answer and the reference's, and the runs not
// made of an incomplete score.
async function checkVerdict(page, how) {
  const shown = await page.evaluate(() => {
    const verdict = document.getElementById("locate-score-verdict");
    if (!verdict) return null;
    const app = document.querySelector("mutation-test-report-app");
    const box = verdict.getBoundingClientRect();
    return {
      text: verdict.innerText,
      drawn: box.height > 0 && getComputedStyle(verdict).visibility === "visible",
      above: box.bottom <= app.getBoundingClientRect().top + 1,
    };
  });
  if (!shown) return fail(`${how}: no verdict on the page`);
  if (!shown.drawn) fail(`${how}: the verdict is not drawn`);
  if (!shown.above) fail(`${how}: the verdict is not above the viewer`);
  const text = oneLine(shown.text);
  if (!text.includes(expected.summary.line)) fail(`${how}: the verdict "${text}" lacks "${expected.summary.line}"`);
  for (const wrong of expected.cases.filter((c) => c.wrong)) {
    const words = `expected ${wrong.expected || "nothing"}, the reference said ${wrong.referenceAnswer}`;
    if (!text.includes(`${wrong.name} at `) || !text.includes(words)) {
      fail(`${how}: the verdict "${text}" lacks the wrong case ${wrong.name}: ${words}`);
    }
  }
  if (!expected.summary.complete && !text.includes("Runs not made")) fail(`${how}: the verdict lacks the runs not made`);
}

function oneLine(text) {
  return text.replace(/[\t\n\f\r ]+/g, " ").trim();
}

// Every test file of the Tests tab, each test in it, and the mutants its
// drawer says it killed.
async function checkTests(page) {
  await page.evaluate(() => viewer("nav a[href$='#test']").click());
  await page.waitForFunction(() => viewer("mte-test-view", "mte-metrics-table", "tbody tr"));
  const files = await page.evaluate(() =>
    [...viewer("mte-test-view", "mte-metrics-table").shadowRoot.querySelectorAll("tbody a")].map((a) => a.href));
  const shown = [];
  for (const file of files) {
    await page.goto(file);
    const listed = await page
      .waitForFunction(() => viewer("mte-test-view", "mte-test-file", "button[data-test-id]"), null, { timeout: 10000 })
      .then(() => true, () => false);
    if (!listed) {
      fail(`the test file at ${file} shows no tests`);
      continue;
    }
    const ids = await page.evaluate(() =>
      [...viewer("mte-test-view", "mte-test-file").shadowRoot.querySelectorAll("button[data-test-id]")].map((b) => b.dataset.testId));
    for (const id of ids) shown.push(await readTest(page, id));
  }
  const names = (list) => list.map((t) => t.name).sort().join(", ");
  if (names(shown) !== names(expected.cases)) fail(`tests shown: ${names(shown)}; cases run: ${names(expected.cases)}`);
  for (const test of shown) {
    const run = expected.cases[Number(test.id)];
    const kills = run?.exposes.length ?? -1;
    if (test.killed !== kills) fail(`test ${test.name}: the drawer shows ${test.killed} killed mutants, not ${kills}`);
  }
}

// Selects test `id` and reads its name and the killed mutants in its drawer.
async function readTest(page, id) {
  return page.evaluate(async (testId) => {
    const file = viewer("mte-test-view", "mte-test-file").shadowRoot;
    const button = file.querySelector(`button[data-test-id="${testId}"]`);
    button.click();
    const drawer = viewer("mte-test-view", "mte-drawer-test");
    for (let frame = 0; drawer.test?.id !== testId && frame < 600; ++frame) {
      await new Promise((done) => requestAnimationFrame(done));
    }
    await drawer.updateComplete;
    const killed = drawer.shadowRoot.querySelectorAll('[title="This test killed this mutant"]').length;
    const name = button.textContent.replace(/\s+/g, " ").trim().replace(/^\S+ /, "").replace(/ \[\w+\]$/, "");
    button.click();
    return { id: testId, name, killed };
  }, id);
}
