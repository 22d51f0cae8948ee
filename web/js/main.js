// Starts the game in the page: loads the data folder, the core, and drives
// its frames from requestAnimationFrame. Everything the player sees is drawn
// by the renderer from the core's element tree.
import { Platform } from "./platform.js";
import { Renderer } from "./renderer.js";
import { attachInput } from "./input.js";
import { media } from "./media.js";

const MAX_FRAME_SECONDS = 0.25; // a hidden or stalled tab does not jump ahead

function serverUrl() {
  if (location.protocol !== "http:" && location.protocol !== "https:") return "";
  const params = new URLSearchParams(location.search);
  if (params.has("offline")) return "";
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
  const files = await platform.loadFiles();
  if (!platform.writer) document.body.classList.add("read-only");
  const core = await window.createParvanta({ platform });
  platform.module = core;
  const renderer = new Renderer(stage, media);
  attachInput(stage, core);
  core.start(files, serverUrl());

  let last = performance.now();
  const frame = (now) => {
    const dt = Math.min((now - last) / 1000, MAX_FRAME_SECONDS);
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
