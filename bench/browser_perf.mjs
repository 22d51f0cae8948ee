// The browser client's figures, measured in Debian's Chromium against a
// real parvanta-server on loopback. Run by hand, not in CI:
//
//   (cd tests/browser && npm ci)
//   node bench/browser_perf.mjs build/server/parvanta-server build-wasm/web/dist [MATCHES]
//
// Prints:
//   - download: the bytes on the wire (compressed bodies) of every file the
//     page fetched on its first load, and what the service worker then
//     caches for offline play;
//   - start: navigation to the first tappable menu button, median of 5
//     first visits (fresh profiles);
//   - frames: frame durations (requestAnimationFrame deltas) while pawns
//     walk, with the CPU slowed 4x, p50 and p99;
//   - memory: the JS heap after a full garbage collection, and the wasm
//     memory, after each of MATCHES (10) matches against the computer in
//     one page.
import { readdirSync, statSync } from "node:fs";
import path from "node:path";

const [serverBinary, dist, matchesArg] = process.argv.slice(2);
if (!serverBinary || !dist) {
  console.error("usage: node bench/browser_perf.mjs <parvanta-server> <client dist folder> [matches]");
  process.exit(2);
}
process.env.PARVANTA_SERVER = path.resolve(serverBinary);
process.env.PARVANTA_WEB_DIST = path.resolve(dist);

const support = new URL("../tests/browser/support/", import.meta.url);
const { Server } = await import(new URL("server.js", support));
const { DESKTOP, PHONE, launchBrowser } = await import(new URL("browser.js", support));
const player = await import(new URL("player.js", support));

const MATCHES = Number(matchesArg || 10);
const START_RUNS = 5;
const CPU_SLOWDOWN = 4;
const FRAME_SAMPLE_MS = 60_000;
const MEMORY_MATCH_SPEED = 20;

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const full = path.join(folder, name);
    return statSync(full).isDirectory() ? filesUnder(full) : [full];
  });
}

// Every response of the page's first load, body bytes as sent.
async function download(browser, server) {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
  const page = await context.newPage();
  const responses = [];
  page.on("response", (response) => responses.push(response));
  await page.goto(server.url);
  await player.waitShown(page, "PlayOfflineButton");
  await page.waitForLoadState("networkidle");
  let wire = 0;
  let gzipped = 0;
  for (const response of responses) {
    const sizes = await response.request().sizes();
    wire += sizes.responseBodySize;
    if ((await response.headerValue("content-encoding")) === "gzip") ++gzipped;
  }
  await context.close();
  // The worker caches the whole client: each file as the server sends it
  // (the .gz sibling where there is one).
  const files = new Set(filesUnder(dist));
  const all = [...files].filter((file) => !file.endsWith(".gz"));
  const cached = all.reduce((sum, file) => sum + statSync(files.has(`${file}.gz`) ? `${file}.gz` : file).size, 0);
  console.log(`download: first load ${responses.length} files (${gzipped} gzip), ${kb(wire)} of bodies on the wire;` +
    ` the offline cache then holds ${all.length} files, ${kb(cached)} as served`);
}

async function start(browser, server) {
  const times = [];
  for (let i = 0; i < START_RUNS; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(server.url, { waitUntil: "commit" });
    const handle = await page.waitForFunction(() => {
      const button = document.querySelector('[data-name="PlayOfflineButton"]');
      return button && !button.disabled && button.checkVisibility() && performance.now();
    }, null, { polling: "raf", timeout: 30_000 });
    times.push(await handle.jsonValue());
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`start: navigation to a tappable menu button, median ${quantile(times, 0.5).toFixed(0)} ms` +
    ` (of ${times.map((t) => t.toFixed(0)).join(", ")} ms)`);
}

// Records every frame's duration and whether a pawn moved in it.
function recordFrames() {
  window.benchFrames = [];
  let last = 0;
  let before = "";
  const step = (now) => {
    const pawns = [...document.querySelectorAll('[data-name="Pawns"] > [data-name]')].map((p) => p.getAttribute("style")).join();
    if (last) window.benchFrames.push([now - last, pawns !== before]);
    before = pawns;
    last = now;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

async function frames(browser, server) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(server.url);
  await player.waitShown(page, "PlayOfflineButton");
  await player.startOfflineMatch(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
  await page.evaluate(recordFrames);
  await player.playToResults(page, { timeout: FRAME_SAMPLE_MS }).catch(() => {});
  const recorded = await page.evaluate(() => window.benchFrames);
  await context.close();
  const walking = recorded.filter(([, moved]) => moved).map(([d]) => d).sort((a, b) => a - b);
  const all = recorded.map(([d]) => d).sort((a, b) => a - b);
  if (!walking.length) throw new Error("no pawn walked while frames were recorded");
  console.log(`frames (CPU ${CPU_SLOWDOWN}x slower): while pawns walk p50 ${quantile(walking, 0.5).toFixed(1)} ms,` +
    ` p99 ${quantile(walking, 0.99).toFixed(1)} ms over ${walking.length} frames;` +
    ` all frames p50 ${quantile(all, 0.5).toFixed(1)} ms, p99 ${quantile(all, 0.99).toFixed(1)} ms over ${all.length}`);
}

async function memory(browser, server) {
  const context = await browser.newContext(DESKTOP);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${server.url}?speed=${MEMORY_MATCH_SPEED}`);
  await player.waitShown(page, "PlayOfflineButton");
  const measure = async () => {
    await cdp.send("HeapProfiler.collectGarbage");
    const heap = await cdp.send("Runtime.getHeapUsage");
    const wasm = await page.evaluate(() => window.parvanta.core.HEAP8.buffer.byteLength);
    return `JS heap ${mb(heap.usedSize)} used of ${mb(heap.totalSize)}, wasm memory ${mb(wasm)}`;
  };
  console.log(`memory: in the menu: ${await measure()}`);
  for (let i = 1; i <= MATCHES; ++i) {
    await player.startOfflineMatch(page);
    await player.playToResults(page);
    await player.tap(page, "FinishLeaveButton");
    await player.waitShown(page, "PlayOfflineButton");
    // Every eighth return to the menu asks for a rating.
    if (await player.named(page, "rateWindow").count()) await player.tap(page, "RateLaterButton");
    console.log(`memory: after match ${i}: ${await measure()}`);
  }
  await context.close();
}

const server = await Server.start("browser-perf");
const browser = await launchBrowser();
try {
  await download(browser, server);
  await start(browser, server);
  await frames(browser, server);
  await memory(browser, server);
} finally {
  await browser.close();
  await server.stop();
}
