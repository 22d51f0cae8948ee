// The browser client's figures, measured in Debian's Chromium against a
// real parvanta-server on loopback. Run by hand, not in CI:
//
//   (cd tests/browser && npm ci)
//   node bench/browser_perf.mjs build/server/parvanta-server build-wasm/web/dist [MATCHES]
//   (PARVANTA_BENCH_ONLY=frames,start ... runs only those parts;
//   PARVANTA_BENCH_FILES=1 lists every file of the first load)
//
// Prints:
//   - download: the bytes on the wire (compressed bodies) of every file the
//     page asked for before the menu's first button could be tapped (the
//     first load), what it fetched after that until the network was idle,
//     and what the service worker then caches for offline play;
//   - start: navigation to the first tappable menu button, median of 5
//     first visits (fresh profiles), with the CPU slowed 4x, and the medians
//     of the page's own marks of its start (web/js/main.js) and of its first
//     paint;
//   - frames: frame durations (requestAnimationFrame deltas) while pawns
//     walk, with the CPU slowed 4x, p50 and p99, and the long tasks (over
//     50 ms of main thread) of that whole match, its results window and
//     the way back to the menu, with the script functions that took the
//     most of them;
//   - lighthouse: Lighthouse's mobile performance score and time to
//     interactive of the menu page, median of 3, when PARVANTA_LIGHTHOUSE
//     names its command line (npm's lighthouse; it drives /usr/bin/chromium);
//   - memory: the JS heap after a full garbage collection, and the wasm
//     memory, after each of MATCHES (10) matches against the computer in
//     one page.
import { execFile } from "node:child_process";
import { readdirSync, statSync } from "node:fs";
import { promisify } from "node:util";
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
const MATCH_TIMEOUT_MS = 900_000; // a match at the real pace lasts 2 to 10 minutes
const LONG_TASK_MS = 50;
const MEMORY_MATCH_SPEED = 20;
const RESULTS_READ_MS = 3000;
const MENU_SETTLE_MS = 2000;

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const full = path.join(folder, name);
    return statSync(full).isDirectory() ? filesUnder(full) : [full];
  });
}

// Every response of the page's first load, body bytes as sent: those asked
// for before the menu's first button could be tapped (the first load), and
// all of them once the network is idle (what the page fetches right after,
// while the player looks at the menu, on top).
async function download(browser, server) {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
  const page = await context.newPage();
  const responses = [];
  const askedLate = new Set(); // requests made once the button was up
  let buttonUp = false;
  page.on("request", (request) => buttonUp && askedLate.add(request));
  page.on("response", (response) => responses.push([response, askedLate.has(response.request())]));
  await page.goto(server.url);
  await player.waitShown(page, "PlayOfflineButton");
  buttonUp = true;
  await page.waitForLoadState("networkidle");
  let wire = 0;
  let after = 0;
  let packed = 0; // sent gzipped or as Brotli
  const listed = [];
  for (const [response, late] of responses) {
    const sizes = await response.request().sizes();
    if (late) after += sizes.responseBodySize;
    else wire += sizes.responseBodySize;
    if (["gzip", "br"].includes(await response.headerValue("content-encoding"))) ++packed;
    listed.push([sizes.responseBodySize, new URL(response.url()).pathname + (late ? " (after the button)" : "")]);
  }
  // PARVANTA_BENCH_FILES=1: every file of the first load, largest first.
  if (process.env.PARVANTA_BENCH_FILES)
    for (const [bytes, name] of listed.sort((a, b) => b[0] - a[0])) console.log(`  ${kb(bytes).padStart(9)} ${name}`);
  await context.close();
  // The worker caches the whole client: each file as the server sends it
  // to this browser (the .br sibling, else the .gz one, where there is one).
  const files = new Set(filesUnder(dist));
  const all = [...files].filter((file) => !/\.(gz|br)$/.test(file));
  const sent = (file) => [`${file}.br`, `${file}.gz`, file].find((name) => files.has(name));
  const cached = all.reduce((sum, file) => sum + statSync(sent(file)).size, 0);
  const early = responses.filter(([, late]) => !late).length;
  console.log(`download: first load ${early} files (${packed} of all ${responses.length} packed), ${kb(wire)} of bodies on the wire` +
    ` before the menu's first button; ${kb(after)} more until the network is idle;` +
    ` the offline cache then holds ${all.length} files, ${kb(cached)} as served`);
}

// The page's own marks of its start (main.js), in ms after navigation.
function startMarks() {
  const marks = performance.getEntriesByType("mark").filter((entry) => entry.name.startsWith("parvanta:"));
  const paint = performance.getEntriesByName("first-contentful-paint")[0];
  const steps = Object.fromEntries(marks.map((entry) => [entry.name.slice(9), entry.startTime]));
  if (paint) steps["first-paint"] = paint.startTime;
  return steps;
}

async function start(browser, server) {
  const times = [];
  const steps = new Map(); // step -> its times
  for (let i = 0; i < START_RUNS; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
    await page.goto(server.url, { waitUntil: "commit" });
    const handle = await page.waitForFunction(() => {
      const button = document.querySelector('[data-name="PlayOfflineButton"]');
      return button && !button.disabled && button.checkVisibility() && performance.now();
    }, null, { polling: "raf", timeout: 30_000 });
    times.push(await handle.jsonValue());
    for (const [step, at] of Object.entries(await page.evaluate(startMarks))) steps.set(step, [...(steps.get(step) || []), at]);
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`start (CPU ${CPU_SLOWDOWN}x slower): navigation to a tappable menu button, median ${quantile(times, 0.5).toFixed(0)} ms` +
    ` (of ${times.map((t) => t.toFixed(0)).join(", ")} ms)`);
  const medians = [...steps].map(([step, at]) => [step, quantile(at.sort((a, b) => a - b), 0.5)]).sort((a, b) => a[1] - b[1]);
  console.log(`start: the page's steps, median ms after navigation: ${medians.map(([step, at]) => `${step} ${at.toFixed(0)}`).join(", ")}`);
}

// Records every frame's duration and whether a pawn moved in it, and taps
// our die or a movable pawn whenever one takes a tap, as a player would
// (a click through the page's own input). In the page, and light: the
// measurement must not be what makes the frames long.
function recordFramesAndPlay() {
  window.benchFrames = [];
  let moved = false;
  const pawns = document.querySelector('[data-name="Pawns"]');
  new MutationObserver(() => { moved = true; }).observe(pawns, { subtree: true, attributes: true, attributeFilter: ["style"] });
  let last = 0;
  const step = (now) => {
    if (last) window.benchFrames.push([now - last, moved]);
    moved = false;
    last = now;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  const ours = '[data-name="Pawns"] > button:not([disabled]), [data-name="GameScene"] button[data-name="Dice0"]:not([disabled])';
  setInterval(() => {
    const move = [...document.querySelectorAll(ours)].find((button) => button.checkVisibility());
    if (move) move.click();
  }, 250);
}

// Every long task of the page, from its first script on.
function recordLongTasks() {
  window.benchLongTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.benchLongTasks.push([entry.startTime, entry.duration]);
  }).observe({ type: "longtask", buffered: true });
}

// The script functions that took the most self time in a CPU profile.
function heaviest(profile, count = 5) {
  const self = new Map();
  const interval = (profile.endTime - profile.startTime) / Math.max(1, profile.samples.length);
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  for (const id of profile.samples) {
    const frame = nodes.get(id).callFrame;
    if (!frame.url) continue; // the measurement's own scripts
    const name = `${frame.functionName || "(anonymous)"} ${path.basename(frame.url || "")}:${frame.lineNumber + 1}`;
    self.set(name, (self.get(name) || 0) + interval / 1000);
  }
  return [...self].filter(([name]) => !/^\((idle|program|garbage collector)\)/.test(name))
    .sort((a, b) => b[1] - a[1]).slice(0, count).map(([name, ms]) => `${name} ${ms.toFixed(0)} ms`);
}

// One whole match against the computer at the real pace, on the phone with
// the CPU slowed: its frames, its long tasks and where their time went.
async function frames(browser, server) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(recordLongTasks);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(server.url);
  await player.waitShown(page, "PlayOfflineButton");
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
  await cdp.send("Profiler.start");
  const matchStart = await page.evaluate(() => performance.now());
  await player.startOfflineMatch(page);
  // The board comes over a few frames: its pawn layer after the board itself.
  await player.waitShown(page, "Pawns");
  await page.evaluate(recordFramesAndPlay);
  await page.waitForFunction(() => document.querySelector('[data-name="GameFinishWindow"]')?.checkVisibility(), null,
    { polling: 1000, timeout: MATCH_TIMEOUT_MS });
  const resultsAt = await page.evaluate(() => performance.now());
  const recorded = await page.evaluate(() => window.benchFrames);
  // Then back to the menu, as a player leaves: the results stay a moment,
  // the leave tap, the house video closed, the menu's first button.
  await page.waitForTimeout(RESULTS_READ_MS);
  const leaveAt = await page.evaluate(() => performance.now());
  await player.tap(page, "FinishLeaveButton");
  await player.closeLeavingVideo(page);
  await player.waitShown(page, "PlayOfflineButton");
  await page.waitForTimeout(MENU_SETTLE_MS);
  const { profile } = await cdp.send("Profiler.stop");
  const longTasks = (await page.evaluate(() => window.benchLongTasks)).filter(([at]) => at >= matchStart);
  await context.close();
  const phase = (at) => (at >= leaveAt ? "leaving " : at >= resultsAt ? "results " : "");
  const walking = recorded.filter(([, moved]) => moved).map(([d]) => d).sort((a, b) => a - b);
  const all = recorded.map(([d]) => d).sort((a, b) => a - b);
  if (!walking.length) throw new Error("no pawn walked while frames were recorded");
  console.log(`frames (CPU ${CPU_SLOWDOWN}x slower): while pawns walk p50 ${quantile(walking, 0.5).toFixed(1)} ms,` +
    ` p99 ${quantile(walking, 0.99).toFixed(1)} ms over ${walking.length} frames;` +
    ` all frames p50 ${quantile(all, 0.5).toFixed(1)} ms, p99 ${quantile(all, 0.99).toFixed(1)} ms over ${all.length}`);
  const durations = longTasks.map(([, d]) => d).sort((a, b) => a - b);
  console.log(`long tasks (over ${LONG_TASK_MS} ms) from the menu's tap to the results and back to the menu: ${durations.length}` +
    (durations.length ? `, median ${quantile(durations, 0.5).toFixed(0)} ms, max ${durations.at(-1).toFixed(0)} ms` +
      ` (at ${longTasks.map(([at, d]) => `${phase(at)}+${((at - matchStart) / 1000).toFixed(1)} s ${d.toFixed(0)} ms`).join(", ")} after the menu's tap)` : "") +
    `; the heaviest script functions: ${heaviest(profile).join("; ")}`);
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

const LIGHTHOUSE_RUNS = 3;

// Lighthouse's own mobile run (its simulated phone: CPU 4x slower, a slow
// 4G network) of the menu page, in a browser of its own.
async function lighthouse(_browser, server) {
  const command = process.env.PARVANTA_LIGHTHOUSE;
  if (!command) {
    console.log("lighthouse: skipped (PARVANTA_LIGHTHOUSE names no lighthouse command line)");
    return;
  }
  const scores = [];
  const interactive = [];
  for (let i = 0; i < LIGHTHOUSE_RUNS; ++i) {
    const { stdout } = await promisify(execFile)(command, [server.url, "--only-categories=performance", "--output=json",
      "--output-path=stdout", "--quiet", "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
    { env: { ...process.env, CHROME_PATH: process.env.PARVANTA_CHROMIUM || "/usr/bin/chromium" }, maxBuffer: 64 << 20 });
    const report = JSON.parse(stdout);
    scores.push(Math.round(report.categories.performance.score * 100));
    interactive.push(report.audits.interactive.numericValue);
  }
  const median = (values) => quantile([...values].sort((a, b) => a - b), 0.5);
  console.log(`lighthouse (mobile): performance median ${median(scores)} (of ${scores.join(", ")}),` +
    ` time to interactive median ${(median(interactive) / 1000).toFixed(2)} s (of ${interactive.map((t) => (t / 1000).toFixed(2)).join(", ")} s)`);
}

// PARVANTA_BENCH_ONLY=download,start,lighthouse,frames,memory runs only those.
const only = process.env.PARVANTA_BENCH_ONLY ? process.env.PARVANTA_BENCH_ONLY.split(",") : null;
const server = await Server.start("browser-perf");
const browser = await launchBrowser();
try {
  for (const [name, measure] of Object.entries({ download, start, lighthouse, frames, memory }))
    if (!only || only.includes(name)) await measure(browser, server);
} finally {
  await browser.close();
  await server.stop();
}
