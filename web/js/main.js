// Starts the game in the page: loads the data folder, the core, and drives
// its frames from requestAnimationFrame. Everything the player sees is drawn
// by the renderer from the core's element tree.
import { Platform, deploymentAddresses } from "./platform.js";
import { Renderer } from "./renderer.js";
import { attachInput } from "./input.js";
import { coreOf } from "./core.js";
import { media } from "./media.js";

const MAX_FRAME_SECONDS = 0.25; // a hidden or stalled tab does not jump ahead

// ?speed=N runs the game's clock N times faster (1 to 50), as parvanta-sim's
// --speed does: for tests and demos that play whole matches.
function clockSpeed() {
  const speed = Number(new URLSearchParams(location.search).get("speed") || 1);
  return Number.isFinite(speed) ? Math.min(Math.max(speed, 1), 50) : 1;
}

const PROBE_MS = 2000;
const WORKER_WAIT_MS = 3000;

// The realtime service of the server that served the page, or "" to play
// offline only: with ?offline, or when that server does not answer. A page
// started from the offline cache while its server is down would otherwise
// wait at the splash for a service that is not there.
async function serverUrl() {
  if (location.protocol !== "http:" && location.protocol !== "https:") return "";
  if (new URLSearchParams(location.search).has("offline")) return "";
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), PROBE_MS);
  try {
    const answer = await fetch("healthz", { cache: "no-store", signal: abort.signal });
    if (!answer.ok) throw new Error(`healthz ${answer.status}`);
  } catch (error) {
    console.warn("server not reachable; playing offline", String(error));
    return "";
  } finally {
    clearTimeout(timer);
  }
  return deploymentAddresses(`${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/ws`);
}

// The stage is 1080 stage px across a portrait screen and as tall as the
// screen's shape makes it (at least 1920); on a landscape screen it is at
// least 1110 tall (the board, 1050, takes the height) and wide enough for
// the seat panels to stand beside the board. CSS places the match's pieces
// from these figures (layout.css).
const PORTRAIT = { width: 1080, height: 1920 };
const WIDE = { height: 1110, width: 2130 };
const RESULTS_HEIGHT = 1620;

function stageShape(width, height) {
  if (width <= height) {
    const stageHeight = Math.max(PORTRAIT.height, (PORTRAIT.width * height) / width);
    return { wide: false, width: PORTRAIT.width, height: stageHeight, scale: Math.min(width / PORTRAIT.width, height / stageHeight) };
  }
  const stageHeight = Math.max(WIDE.height, (WIDE.width * height) / width);
  return { wide: true, width: (stageHeight * width) / height, height: stageHeight, scale: height / stageHeight };
}

function fitStage(stage) {
  const fit = () => {
    const shape = stageShape(window.innerWidth, window.innerHeight);
    document.body.classList.toggle("wide", shape.wide);
    const set = (name, value) => stage.style.setProperty(name, String(value));
    set("--stage-scale", shape.scale);
    set("--stage-w", `${shape.width}px`);
    set("--stage-h", `${shape.height}px`);
    // What the portrait layout of the match gains: height below its 1920,
    // and in landscape the board's width between the two halves of the
    // seat panels (layout.css).
    set("--extra-h", shape.height - PORTRAIT.height);
    set("--side-gap", shape.wide ? 1050 : 0);
    set("--side-shift", `${shape.wide ? shape.width / 2 - 1065 : 0}px`);
    // The results window reaches 810 above and below its middle: a shorter
    // stage draws it smaller.
    set("--fit-height", Math.min(1, shape.height / RESULTS_HEIGHT));
  };
  window.addEventListener("resize", fit);
  fit();
}

// The start's steps on the page's timeline, for bench/browser_perf.mjs.
const mark = (step) => performance.mark(`parvanta:${step}`);

// The page's scripts are async: this module and the core's loader run as
// soon as each has arrived, in either order, while the page is still being
// read, so the work below starts that much earlier.
function loaderArrived() {
  if (window.createParvanta) return Promise.resolve();
  const loader = document.querySelector("script[data-core-loader]");
  return new Promise((resolve, reject) => {
    if (!loader || loader.dataset.failed) reject(new Error("the core's loader did not load"));
    loader?.addEventListener("load", resolve, { once: true });
    loader?.addEventListener("error", () => reject(new Error("the core's loader did not load")), { once: true });
  });
}

const pageRead = () =>
  document.readyState === "loading"
    ? new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }))
    : Promise.resolve();

async function boot() {
  mark("boot");
  const platform = new Platform();
  // The core is compiled while the stored files load and the server is
  // asked whether it is there: none of the three waits for another. The
  // core's log lines go to stderr; they are the game's diagnostics, not
  // page warnings.
  const [files, url, module] = await Promise.all([
    platform.loadFiles().finally(() => mark("files")),
    serverUrl().finally(() => mark("server")),
    loaderArrived()
      .then(() => window.createParvanta({ platform, printErr: (line) => console.log(line) }))
      .finally(() => mark("core")),
  ]);
  await pageRead();
  const stage = document.getElementById("stage");
  fitStage(stage);
  if (!platform.writer) document.body.classList.add("read-only");
  const core = coreOf(module);
  platform.module = core;
  const renderer = new Renderer(stage, media);
  attachInput(stage, core);
  core.start(files, url);
  mark("started");

  const speed = clockSpeed();
  platform.adSpeed = speed;
  let last = performance.now();
  const frame = (now) => {
    const dt = Math.min((now - last) / 1000, MAX_FRAME_SECONDS) * speed;
    last = now;
    renderer.apply(core.frame(dt));
    requestAnimationFrame(frame);
  };
  renderer.apply(core.frame(0));
  mark("first-frame");
  document.body.classList.add("ready");
  requestAnimationFrame(frame);

  document.addEventListener("visibilitychange", () => {
    core.setPaused(document.hidden);
    last = performance.now();
  });
  window.parvanta = { core, renderer, platform };

  if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
    // The worker fetches the whole client for offline play: once the page
    // has loaded and the main thread is idle, not while the first screen
    // is being made.
    const register = () =>
      navigator.serviceWorker.register("sw.js").catch((error) => console.warn("offline cache unavailable", error));
    const whenIdle = () => (window.requestIdleCallback ? requestIdleCallback(register, { timeout: WORKER_WAIT_MS }) : setTimeout(register, 0));
    if (document.readyState === "complete") whenIdle();
    else window.addEventListener("load", whenIdle, { once: true });
  }
}

boot().catch(async (error) => {
  console.error(error);
  await pageRead();
  document.body.classList.add("failed");
});
