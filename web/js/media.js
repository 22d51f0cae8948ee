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

// The share sheet and the board's picture come with the first share.
const sharing = () => import("./share.js");

async function screenshot() {
  const { boardPicture, throughSheet, PICTURE_NAME } = await sharing();
  const picture = await boardPicture();
  if (!picture) return;
  const file = new File([picture], PICTURE_NAME, { type: "image/png" });
  if (await throughSheet({ files: [file], title: "Parvanta" })) return;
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

export function media(kind, subject, target) {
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
      else sharing().then(({ notify }) => notify(`Open ${subject} on your phone`));
      break;
    case "share":
      // The target "board" asks for the board's picture with the text.
      sharing().then((module) => (target === "board" ? module.shareBoard(subject) : module.shareText(subject)));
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
