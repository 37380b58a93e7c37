// Headless Chromium for the page checks of this folder: found on PATH,
// started offline with a profile of its own that is removed at the end; and
// the screens the checks look at pages on.
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { chromium } from "playwright-core";

// The sizes a reader looks at a page on: a phone's and a laptop's, in CSS pixels.
export const screens = [
  { name: "phone", width: 390, height: 844 },
  { name: "laptop", width: 1400, height: 900 },
];

// A browser to launch contexts of, or an exit with 77 (a skip) and a line
// saying that `what` is not checked when no chromium is on PATH.
export function chromiumOrSkip(what) {
  const executable = findOnPath(["chromium", "chromium-headless-shell"]);
  if (!executable) {
    console.log(`no chromium on PATH: ${what} is not checked`);
    process.exit(77);
  }
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // The profile is made at the first launch, so that a check that ends
  // before it leaves nothing behind.
  let profile;
  return {
    launch: (options) => {
      profile ??= mkdtempSync(join(tmpdir(), "locate-score-browser-"));
      return chromium.launchPersistentContext(profile, {
        executablePath: executable, args, headless: true, ...options,
      });
    },
    remove: () => {
      if (profile) rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Keeps `page` offline: anything but a file is refused, and `asked` told of it.
export async function keepOffline(page, asked) {
  await page.route("**/*", (route) => {
    if (route.request().url().startsWith("file:")) return route.continue();
    asked(route.request().url());
    return route.abort();
  });
}

function findOnPath(names) {
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this directory
      }
    }
  }
  return undefined;
}
