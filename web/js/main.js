// Starts the game in the page: loads the data folder, the core, and drives
// its frames from requestAnimationFrame. Everything the player sees is drawn
// by the renderer from the core's element tree.
import { Platform } from "./platform.js";
import { Renderer } from "./renderer.js";
import { attachInput } from "./input.js";
import { media } from "./media.js";

const MAX_FRAME_SECONDS = 0.25; // a hidden or stalled tab does not jump ahead

// ?speed=N runs the game's clock N times faster (1 to 50), as parvanta-sim's
// --speed does: for tests and demos that play whole matches.
function clockSpeed() {
  const speed = Number(new URLSearchParams(location.search).get("speed") || 1);
  return Number.isFinite(speed) ? Math.min(Math.max(speed, 1), 50) : 1;
}

const PROBE_MS = 2000;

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
  return `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/ws`;
}

function fitStage(stage) {
  const fit = () => {
    const scale = Math.min(window.innerWidth / 1080, window.innerHeight / 1920);
    stage.style.setProperty("--stage-scale", String(scale));
  };
  window.addEventListener("resize", fit);
  fit();
}

async function boot() {
  const stage = document.getElementById("stage");
  fitStage(stage);
  const platform = new Platform();
  const [files, url] = await Promise.all([platform.loadFiles(), serverUrl()]);
  if (!platform.writer) document.body.classList.add("read-only");
  // The core's log lines go to stderr; they are the game's diagnostics, not
  // page warnings.
  const core = await window.createParvanta({ platform, printErr: (line) => console.log(line) });
  platform.module = core;
  const renderer = new Renderer(stage, media);
  attachInput(stage, core);
  core.start(files, url);

  const speed = clockSpeed();
  let last = performance.now();
  const frame = (now) => {
    const dt = Math.min((now - last) / 1000, MAX_FRAME_SECONDS) * speed;
    last = now;
    renderer.apply(core.frame(dt));
    requestAnimationFrame(frame);
  };
  renderer.apply(core.frame(0));
  document.body.classList.add("ready");
  requestAnimationFrame(frame);

  document.addEventListener("visibilitychange", () => {
    core.setPaused(document.hidden);
    last = performance.now();
  });
  window.parvanta = { core, renderer, platform };

  if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
    navigator.serviceWorker.register("sw.js").catch((error) => console.warn("offline cache unavailable", error));
  }
}

boot().catch((error) => {
  console.error(error);
  document.body.classList.add("failed");
});
