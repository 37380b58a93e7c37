// Opens the HTML report of a large run in headless Chromium, offline, and
// checks that the report viewer draws it: the killed and surviving counts of
// the summary line, and above the viewer that line. Prints how long the page
// took to draw; a time-out is generous, since a busy machine may be slow.
//
// Usage: node view-large-report.mjs REPORT.html "SUMMARY LINE"
// Exits 77 (a skip) when no chromium is on PATH.
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumOrSkip, keepOffline } from "./chromium.mjs";

const [htmlPath, summary] = process.argv.slice(2);
const exposed = Number(/exposed (\d+) of 13/.exec(summary)?.[1]);
let failures = 0;
const fail = (what) => {
  console.error(`${htmlPath}: ${what}`);
  failures += 1;
};

const browser = chromiumOrSkip("the large page");
const context = await browser.launch({ viewport: { width: 1280, height: 900 } });
let took = 0;
try {
  const page = await context.newPage();
  page.on("pageerror", (error) => fail(`script error: ${error.message}`));
  await keepOffline(page, (url) => fail(`the page asked for ${url}`));
  const start = Date.now();
  await page.goto(pathToFileURL(resolve(htmlPath)).href, { timeout: 600000 });
  await page.waitForFunction(() => {
    const view = document.querySelector("mutation-test-report-app")?.shadowRoot?.querySelector("mte-mutant-view");
    return view?.shadowRoot?.querySelector("mte-metrics-table")?.shadowRoot?.querySelector("tbody tr");
  }, null, { timeout: 600000, polling: 100 });
  took = Date.now() - start;
  const shown = await page.evaluate(() => {
    const row = document.querySelector("mutation-test-report-app").shadowRoot.querySelector("mte-mutant-view")
      .shadowRoot.querySelector("mte-metrics-table").shadowRoot.querySelector("tbody tr");
    const cell = (key) => Number(row.querySelector(`td[aria-describedby="tooltip-${key}"]`)?.textContent.trim());
    return { killed: cell("killed"), survived: cell("survived"),
      verdict: document.getElementById("locate-score-verdict")?.innerText ?? "" };
  });
  if (shown.killed !== exposed) fail(`${shown.killed} killed shown, not ${exposed}`);
  if (shown.survived !== 13 - exposed) fail(`${shown.survived} survived shown, not ${13 - exposed}`);
  if (!shown.verdict.replace(/\s+/g, " ").includes(summary)) fail(`the verdict lacks "${summary}"`);
} finally {
  await context.close();
  browser.remove();
}
if (failures > 0) process.exit(1);
console.log(`${htmlPath}: the viewer drew ${exposed} killed in ${took} ms`);
