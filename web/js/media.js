// What the core asks of the world outside the element tree: sounds,
// vibration, links, the share sheet, a picture of the board, quitting,
// notices.

// The sounds module comes with the player's first touch, click or key: no
// sound can play before one, and the first load stays smaller. The volume
// asked for meanwhile is kept for it.
let sounds = null;
let volume = null;
const GESTURES = ["pointerdown", "touchstart", "keydown"];
function loadSounds() {
  for (const type of GESTURES) window.removeEventListener(type, loadSounds, { capture: true });
  import("./sounds.js")
    .then((module) => {
      sounds = module;
      if (volume !== null) module.setVolume(volume);
      module.unlock(); // the page has had its gesture
    })
    .catch(() => console.warn("media: no sounds module"));
}
for (const type of GESTURES) window.addEventListener(type, loadSounds, { capture: true, passive: true });

function toast(text) {
  const note = document.createElement("div");
  note.className = "toast";
  note.setAttribute("role", "status");
  note.textContent = text;
  document.body.appendChild(note);
  setTimeout(() => note.remove(), 2500);
}

async function share(text) {
  if (navigator.share) {
    try {
      await navigator.share({ title: "Parvanta", text, url: location.href });
      return;
    } catch (error) {
      if (error && error.name === "AbortError") return;
    }
  }
  try {
    await navigator.clipboard.writeText(text);
    toast("Copied to the clipboard");
  } catch {
    toast(text);
  }
}

// The board as a picture: the board art, then every pawn as a coloured disc
// where the page shows it.
async function boardPicture() {
  const board = document.querySelector('[data-name="Board"]');
  if (!board) return null;
  const box = board.getBoundingClientRect();
  const scale = 2;
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(box.width * scale);
  canvas.height = Math.round(box.height * scale);
  const context = canvas.getContext("2d");
  const art = new Image();
  art.src = "art/board.svg";
  await art.decode().catch(() => {});
  context.save();
  context.translate(canvas.width / 2, canvas.height / 2);
  const turn = parseFloat(getComputedStyle(board).getPropertyValue("--r")) || 0;
  context.rotate((turn * Math.PI) / 180);
  context.drawImage(art, -canvas.width / 2, -canvas.height / 2, canvas.width, canvas.height);
  context.restore();
  for (const colour of board.querySelectorAll('[data-name="PawnColor"]')) {
    const at = colour.getBoundingClientRect();
    if (!at.width) continue;
    context.fillStyle = getComputedStyle(colour).backgroundColor;
    context.beginPath();
    context.arc((at.x + at.width / 2 - box.x) * scale, (at.y + at.height / 2 - box.y) * scale, (at.width / 2) * scale, 0, 7);
    context.fill();
  }
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
}

async function screenshot() {
  const picture = await boardPicture();
  if (!picture) return;
  const file = new File([picture], "TestScreenshot.png", { type: "image/png" });
  if (navigator.canShare && navigator.canShare({ files: [file] })) {
    try {
      await navigator.share({ files: [file], title: "Parvanta" });
      return;
    } catch {}
  }
  const link = document.createElement("a");
  link.href = URL.createObjectURL(file);
  link.download = file.name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// A page cannot close a tab the player opened: the game gives way to a
// page of its own that says it has closed and offers to start again.
function quit() {
  window.close();
  if (document.querySelector(".quit-notice")) return;
  document.body.classList.add("quit");
  const notice = document.createElement("section");
  notice.className = "quit-notice";
  notice.setAttribute("aria-labelledby", "quit-title");
  const title = document.createElement("h1");
  title.id = "quit-title";
  title.textContent = "The game has closed";
  const text = document.createElement("p");
  text.textContent = "You can close this tab.";
  const again = document.createElement("button");
  again.type = "button";
  again.textContent = "Start again";
  again.addEventListener("click", () => location.reload());
  notice.append(title, text, again);
  document.body.appendChild(notice);
  again.focus();
}

// The core's notice that progress cannot be saved shows in the page's own
// notice bar; a second tab has that bar up already, saying the same.
function notice(text) {
  if (document.body.classList.contains("read-only")) return;
  const bar = document.querySelector(".read-only-notice");
  if (!bar) return;
  bar.textContent = text;
  document.body.classList.add("read-only");
}

export function media(kind, subject) {
  switch (kind) {
    case "sound":
      sounds?.playSound(subject);
      break;
    case "stopsound":
      sounds?.stopSound(subject);
      break;
    case "volume":
      volume = Number(subject);
      sounds?.setVolume(volume);
      break;
    case "vibrate":
      navigator.vibrate?.(60);
      break;
    case "link":
      if (/^https?:\/\//.test(subject)) window.open(subject, "_blank", "noopener");
      else toast(`Open ${subject} on your phone`);
      break;
    case "share":
      share(subject);
      break;
    case "screenshot":
      screenshot();
      break;
    case "quit":
      quit();
      break;
    case "notice":
      notice(subject);
      break;
    default:
      break;
  }
}
