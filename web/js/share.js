// The share sheet. The page hands a text (and, for a finished match, a
// picture of the board) to the browser's Web Share where it has one; where
// it has none, or cannot share a file, the text goes to the clipboard and a
// notice says so, so that the player can paste it to a friend.

export const COPIED_NOTICE = "Copied: paste it to a friend";

// A short line over the page, read out by screen readers.
export function notify(text, seconds = 2.5) {
  const note = document.createElement("div");
  note.className = "toast";
  note.setAttribute("role", "status");
  note.textContent = text;
  document.body.appendChild(note);
  setTimeout(() => note.remove(), seconds * 1000);
}

// True when the browser's sheet took the share or the player dismissed it.
export async function throughSheet(data) {
  if (!navigator.share || (navigator.canShare && !navigator.canShare(data))) return false;
  try {
    await navigator.share(data);
    return true;
  } catch (error) {
    return Boolean(error && error.name === "AbortError");
  }
}

async function copy(text) {
  try {
    await navigator.clipboard.writeText(text);
    notify(COPIED_NOTICE);
  } catch {
    // No clipboard either (an insecure page, a refused permission): the
    // text is shown long enough to be copied by hand.
    notify(text, 10);
  }
}

export async function shareText(text) {
  if (await throughSheet({ title: "Parvanta", text })) return;
  await copy(text);
}

// The board as a picture: the board art, then every pawn as a coloured disc
// where the page shows it.
export async function boardPicture() {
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

export const PICTURE_NAME = "Parvanta.png";

// The picture and the text together where the browser can share files;
// otherwise the text alone.
export async function shareBoard(text) {
  const picture = await boardPicture().catch(() => null);
  if (picture) {
    const file = new File([picture], PICTURE_NAME, { type: "image/png" });
    if (await throughSheet({ files: [file], title: "Parvanta", text })) return;
  }
  await shareText(text);
}
