// What a player can see of a screen, from element boxes: every button and
// every text that is on top at its own centre (not under a window or a
// shade), with its box in CSS px. Checks: no two of them overlap, none runs
// off the screen, and every button, and every pawn on the board, is a big
// enough target.

const OVERLAP_TOLERANCE_PX = 1;

// Runs in the page.
function visibleBoxes() {
  const boxes = [];
  const inBoard = (node) => node.closest('[data-name="Board"]');
  const candidates = document.querySelectorAll("#stage button[data-name], #stage [data-name] > .t");
  for (const node of candidates) {
    const element = node.classList.contains("t") ? node.parentElement : node;
    if (!element.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
    // The pawns sit on the board's squares: they are the board's to place,
    // and a tap there goes to the nearest pawn (input.js).
    if (inBoard(element)) continue;
    // A label inside a button is the button's.
    if (node.classList.contains("t") && element.closest("button")) continue;
    if (node.classList.contains("t") && !node.textContent.trim()) continue;
    const box = node.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) continue;
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    if (!hit || !(element.contains(hit) || hit.contains(element))) continue;
    boxes.push({
      name: element.dataset.name,
      button: node.tagName === "BUTTON",
      text: (node.textContent || "").trim().slice(0, 40),
      x: box.x, y: box.y, width: box.width, height: box.height,
      node: element,
    });
  }
  // Nested boxes (a text inside a panel that is inside a button) are one
  // thing on screen, not an overlap.
  return {
    viewport: { width: window.innerWidth, height: window.innerHeight },
    boxes: boxes.map(({ node, ...box }) => box),
    nested: boxes.map((a) => boxes.filter((b) => a !== b && (a.node.contains(b.node) || b.node.contains(a.node))).map((b) => boxes.indexOf(b))),
  };
}

function overlap(a, b) {
  const w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  return w > OVERLAP_TOLERANCE_PX && h > OVERLAP_TOLERANCE_PX;
}

const label = (box) => `${box.name}${box.text ? ` "${box.text}"` : ""} [${Math.round(box.x)},${Math.round(box.y)} ${Math.round(box.width)}x${Math.round(box.height)}]`;

// Runs in the page: every visible pawn whose target does not cover a square
// of `size` CSS px round its centre (a point of that square that hits
// neither this pawn nor a neighbour lands on the bare board).
function pawnTargetGaps(size) {
  const gaps = [];
  const reach = size / 2 - 1;
  for (const pawn of document.querySelectorAll('[data-name="Pawns"] > button[data-name]')) {
    if (!pawn.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
    const box = pawn.getBoundingClientRect();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    // Under a window, or under a neighbour on the same square: not a target now.
    if (document.elementFromPoint(x, y)?.closest("button") !== pawn) continue;
    for (const [dx, dy] of [[-1, -1], [0, -1], [1, -1], [-1, 0], [1, 0], [-1, 1], [0, 1], [1, 1]]) {
      const hit = document.elementFromPoint(x + dx * reach, y + dy * reach);
      const button = hit && hit.closest("button");
      if (!button || !button.parentElement.matches('[data-name="Pawns"]')) {
        gaps.push(`${pawn.dataset.name} [${Math.round(x)},${Math.round(y)}] misses (${dx * reach},${dy * reach})`);
        break;
      }
    }
  }
  return gaps;
}

// Returns the faults found, one line each; `minTarget` in CSS px, 0 for none.
export async function layoutFaults(page, { minTarget = 0 } = {}) {
  const { viewport, boxes, nested } = await page.evaluate(visibleBoxes);
  const faults = [];
  boxes.forEach((a, i) => {
    if (a.x < -OVERLAP_TOLERANCE_PX || a.y < -OVERLAP_TOLERANCE_PX ||
        a.x + a.width > viewport.width + OVERLAP_TOLERANCE_PX || a.y + a.height > viewport.height + OVERLAP_TOLERANCE_PX)
      faults.push(`off screen: ${label(a)}`);
    if (minTarget && a.button && (a.width < minTarget || a.height < minTarget))
      faults.push(`a target smaller than ${minTarget} px: ${label(a)}`);
    for (let j = i + 1; j < boxes.length; ++j)
      if (!nested[i].includes(j) && overlap(a, boxes[j])) faults.push(`overlap: ${label(a)} and ${label(boxes[j])}`);
  });
  if (minTarget)
    for (const gap of await page.evaluate(pawnTargetGaps, minTarget)) faults.push(`a pawn target smaller than ${minTarget} px: ${gap}`);
  return { faults, seen: boxes.length };
}
