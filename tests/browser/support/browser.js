// Debian's Chromium driven by playwright-core: never a downloaded browser.
// Every page's console errors and crashes are collected so that a test can
// show them when it fails.
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

export const CHROMIUM = process.env.PARVANTA_CHROMIUM || "/usr/bin/chromium";
const ARGS = [
  "--disable-gpu",
  "--no-first-run",
  "--disable-sync",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-dev-shm-usage",
];

export const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
export const PHONE_LANDSCAPE = { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
export const DESKTOP = { viewport: { width: 1280, height: 800 } };

export function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
}

// A context whose data folder survives its pages (and a browser restart):
// what a player's browser profile is. close() removes the folder.
export async function launchProfile(options = DESKTOP) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "parvanta-profile-"));
  const context = await chromium.launchPersistentContext(folder, {
    executablePath: CHROMIUM,
    headless: true,
    args: ARGS,
    ...options,
  });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    rmSync(folder, { recursive: true, force: true });
  };
  return context;
}

// Remembers what broke inside a page (an uncaught error, a crash), for the
// suite to fail the test with; the page's log is kept for reading.
export function watchPage(page, label = "page") {
  page.broken = [];
  page.log = [];
  page.on("pageerror", (error) => page.broken.push(`${label}: uncaught ${error.stack || error.message}`));
  page.on("crash", () => page.broken.push(`${label}: the page crashed`));
  page.on("console", (message) => page.log.push(`${message.type()}: ${message.text()}`));
  return page;
}
