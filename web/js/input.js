// The player's input, handed to the core by element id: taps and keys on
// buttons, typing in input fields, the back gesture and the Escape key as
// the device's back key. A square of the board on a phone is narrower than a
// finger, so a tap on the board that hits no movable pawn goes to the
// nearest one within reach.

const BOARD_REACH_CSS_PX = 30;

function nearestMovablePawn(board, x, y) {
  let best = null;
  let bestDistance = BOARD_REACH_CSS_PX;
  for (const pawn of board.querySelectorAll("button.k-button:not([disabled])")) {
    if (!pawn.offsetParent) continue; // hidden
    const box = pawn.getBoundingClientRect();
    const distance = Math.hypot(box.x + box.width / 2 - x, box.y + box.height / 2 - y);
    if (distance < bestDistance) {
      best = pawn;
      bestDistance = distance;
    }
  }
  return best;
}

export function attachInput(stage, core) {
  stage.addEventListener("click", (event) => {
    const board = event.target.closest('[data-name="Board"]');
    const chosen = event.target.closest("button[data-id]:not([disabled])");
    // A movable pawn under the finger, or one chosen by the keyboard or a
    // screen reader (a click with no pointer: detail 0), is the one meant.
    if (board && !chosen && event.detail !== 0) {
      const pawn = nearestMovablePawn(board, event.clientX, event.clientY);
      if (pawn) {
        core.tap(Number(pawn.dataset.id));
        return;
      }
    }
    const button = event.target.closest("button[data-id]");
    if (button && !button.disabled) core.tap(Number(button.dataset.id));
  });
  stage.addEventListener("input", (event) => {
    const field = event.target;
    if (field.tagName === "INPUT" && field.dataset.id) core.setText(Number(field.dataset.id), field.value);
  });
  stage.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && event.target.tagName === "INPUT") {
      // Enter confirms: the dialog's own button does the rest.
      const dialog = event.target.parentElement;
      const confirm = dialog && dialog.querySelector("button:not([disabled])");
      if (confirm) confirm.click();
    }
  });

  // The back gesture: one history entry of our own, taken again after each
  // press, so that back never leaves the game while it runs.
  history.pushState({ parvanta: true }, "");
  window.addEventListener("popstate", () => {
    core.backKey(true);
    core.backKey(false);
    history.pushState({ parvanta: true }, "");
  });
  window.addEventListener("keydown", (event) => {
    if (event.key === "Escape" || event.key === "GoBack" || event.key === "BrowserBack") {
      event.preventDefault();
      core.backKey(true);
    }
  });
  window.addEventListener("keyup", (event) => {
    if (event.key === "Escape" || event.key === "GoBack" || event.key === "BrowserBack") core.backKey(false);
  });
}
