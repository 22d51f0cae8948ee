// The house ads' video: an advert for Parvanta's own modes, drawn here on a
// canvas (nothing is downloaded), over the page as a modal dialog with a
// countdown and a close button. The core asks for a video (platform.js
// adPlay) and hears how it ended: "finished" when the countdown ran out
// before the player closed it, "skipped" when he closed it earlier (the
// close button, Escape), "failed" when it could not play. The countdown
// runs at the game's clock speed (?speed=N) and stands still while the page
// is hidden.

const MAX_STEP_SECONDS = 0.25;
const SCENES = [
  { mode: "Classic", line: "Classic: bring all four pawns home first", colour: "#e5483b" },
  { mode: "Quick", line: "Quick: your first pawn home wins the race", colour: "#2f9e44" },
  { mode: "Master", line: "Master: two pawns on a square block the way", colour: "#f2b705" },
  { mode: "Private Room", line: "Private Room: share a six-digit code, play your friends", colour: "#1c7ed6" },
];

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text) node.textContent = text;
  return node;
}

// One frame of the advert at `t` seconds: a board's cross with a pawn that
// walks round it in the scene's colour, and the mode's name.
function drawFrame(context, scene, t, still) {
  const { width, height } = context.canvas;
  context.fillStyle = "#14203b";
  context.fillRect(0, 0, width, height);
  const size = height * 0.8;
  const left = width * 0.08;
  const top = (height - size) / 2;
  const arm = size / 3;
  context.fillStyle = "#f7f3ea";
  context.fillRect(left + arm, top, arm, size);
  context.fillRect(left, top + arm, size, arm);
  const corners = ["#e5483b", "#2f9e44", "#f2b705", "#1c7ed6"];
  corners.forEach((colour, i) => {
    context.fillStyle = colour;
    context.fillRect(left + (i % 2) * 2 * arm, top + Math.floor(i / 2) * 2 * arm, arm, arm);
  });
  // The pawn goes round the cross's middle once every four seconds.
  const turn = still ? 0.125 : (t / 4) % 1;
  const angle = turn * 2 * Math.PI;
  const cx = left + size / 2 + Math.cos(angle) * arm;
  const cy = top + size / 2 + Math.sin(angle) * arm;
  context.beginPath();
  context.arc(cx, cy, arm / 4, 0, 2 * Math.PI);
  context.fillStyle = scene.colour;
  context.fill();
  context.lineWidth = 4;
  context.strokeStyle = "#fff";
  context.stroke();
  context.fillStyle = "#fff";
  context.textBaseline = "middle";
  context.font = `700 ${Math.round(height / 9)}px system-ui, sans-serif`;
  context.fillText("Parvanta", left + size + width * 0.05, height * 0.38);
  context.fillStyle = scene.colour;
  context.font = `800 ${Math.round(height / 7)}px system-ui, sans-serif`;
  context.fillText(scene.mode, left + size + width * 0.05, height * 0.6);
}

class AdPlayer {
  constructor(video, speed, done) {
    this.video = video;
    this.speed = speed;
    this.done = done;
    this.elapsed = 0;
    this.over = false;
    this.returnTo = document.activeElement;
    this.still = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
    this.build();
    this.context = this.canvas.getContext("2d");
    if (!this.context) {
      this.root.remove();
      throw new Error("no 2D canvas");
    }
    this.inertBehind();
    this.listen();
    this.render();
    this.close.focus();
    this.last = performance.now();
    this.frame = requestAnimationFrame((now) => this.tick(now));
  }

  build() {
    const { rewarded, testMode } = this.video;
    const root = element("div", "house-ad");
    root.setAttribute("role", "dialog");
    root.setAttribute("aria-modal", "true");
    root.setAttribute("aria-labelledby", "house-ad-title");
    root.setAttribute("aria-describedby", "house-ad-caption house-ad-countdown");
    const card = element("div", "house-ad-card");
    const title = element("h2", "house-ad-title", testMode ? "Advertisement (test)" : "Advertisement");
    title.id = "house-ad-title";
    this.canvas = element("canvas", "house-ad-video");
    this.canvas.width = 640;
    this.canvas.height = 360;
    this.canvas.setAttribute("role", "img");
    this.caption = element("p", "house-ad-caption");
    this.caption.id = "house-ad-caption";
    this.countdown = element("p", "house-ad-countdown");
    this.countdown.id = "house-ad-countdown";
    this.status = element("p", "house-ad-status");
    this.status.setAttribute("role", "status");
    this.close = element("button", "house-ad-close", rewarded ? "Close, no reward" : "Skip ad");
    this.close.type = "button";
    this.close.addEventListener("click", () => this.finish());
    root.tabIndex = -1; // a tap beside the card keeps the focus in the dialog
    card.append(title, this.canvas, this.caption, this.countdown, this.status, this.close);
    root.append(card);
    document.body.append(root);
    this.root = root;
  }

  // While the ad is up, Escape and the back gesture close it (as the close
  // button: skipped before the end) and Tab stays on the one control; none
  // of them reaches the game behind (input.js): the keys are caught on the
  // way down, the back gesture (whose event starts at the window) by the
  // listener HouseAds puts on the window before the game's.
  listen() {
    this.onKey = (event) => {
      if (event.key === "Escape" || event.key === "GoBack" || event.key === "BrowserBack") {
        event.preventDefault();
        event.stopImmediatePropagation();
        if (event.type === "keydown") this.finish();
      } else if (event.key === "Tab" && event.type === "keydown") {
        event.preventDefault();
        this.close.focus();
      }
    };
    window.addEventListener("keydown", this.onKey, true);
    window.addEventListener("keyup", this.onKey, true);
  }

  unlisten() {
    window.removeEventListener("keydown", this.onKey, true);
    window.removeEventListener("keyup", this.onKey, true);
  }

  back(event) {
    event.stopImmediatePropagation();
    history.pushState({ parvanta: true }, "");
    this.finish();
  }

  inertBehind() {
    this.inert = [];
    for (const node of document.body.children) {
      if (node === this.root || node.inert) continue;
      node.inert = true;
      this.inert.push(node);
    }
  }

  scene() {
    const part = this.video.seconds / SCENES.length;
    return SCENES[Math.min(SCENES.length - 1, Math.max(0, Math.floor(this.elapsed / part)))];
  }

  tick(now) {
    // A frame's time stamp may precede the moment the ad opened.
    this.elapsed += Math.min(Math.max(0, (now - this.last) / 1000), MAX_STEP_SECONDS) * this.speed;
    this.last = now;
    if (!this.over && this.elapsed >= this.video.seconds) {
      this.over = true;
      this.close.textContent = "Close";
      this.status.textContent = this.video.rewarded ? "Reward earned. Close the ad to collect it." : "The ad is over.";
    }
    this.render();
    if (!this.over) this.frame = requestAnimationFrame((next) => this.tick(next));
  }

  render() {
    const scene = this.scene();
    drawFrame(this.context, scene, this.elapsed, this.still);
    this.canvas.setAttribute("aria-label", `An advert for Parvanta's ${scene.mode} mode`);
    if (this.caption.textContent !== scene.line) this.caption.textContent = scene.line;
    const left = Math.max(0, Math.ceil(this.video.seconds - this.elapsed));
    const text = this.over ? "" : this.video.rewarded ? `Reward in ${left} s` : `Ad ends in ${left} s`;
    if (this.countdown.textContent !== text) this.countdown.textContent = text;
  }

  finish() {
    if (this.finished) return;
    this.finished = true;
    cancelAnimationFrame(this.frame);
    this.unlisten();
    for (const node of this.inert) node.inert = false;
    this.root.remove();
    // Back where it was; that control may have gone meanwhile (the leaving
    // video plays as the menu replaces the match).
    const usable = (node) => node && node !== document.body && node.isConnected && !node.closest("[inert], [hidden]") && !node.disabled;
    const back = usable(this.returnTo) ? this.returnTo : [...document.querySelectorAll("#stage button")].find(usable);
    back?.focus();
    this.done(this.over ? "finished" : "skipped");
  }
}

export class HouseAds {
  // ended(showing, result) tells the core.
  constructor(ended, speed) {
    this.ended = ended;
    this.speed = speed;
    this.player = null;
  }

  // The back gesture while a video plays closes the video, not what is under
  // it. The page's own listener hands it over (platform.js): it is added
  // before the game's input, so it comes first.
  back(event) {
    this.player?.back(event);
  }

  play(video) {
    const end = (result) => queueMicrotask(() => this.ended(video.showing, result));
    if (this.player) {
      console.warn("house ads: a video is playing already");
      end("failed");
      return;
    }
    try {
      this.player = new AdPlayer(video, this.speed, (result) => {
        this.player = null;
        end(result);
      });
    } catch (error) {
      console.warn("house ads: the video cannot play", String(error));
      end("failed");
    }
  }
}
