// The core's windows (elements of role "dialog") as modal dialogs: the one
// shown last is on top; while it is open everything else on the stage is
// inert, so Tab, taps and a screen reader stay inside it; the focus moves
// into it when it opens and goes back where it was when it closes. The
// core decides which window opens and closes (the back key included);
// this only keeps the page's focus and inertness in step with it.

const FOCUSABLE = "button:not([disabled]), input:not([disabled]), select:not([disabled])";

// Shown on the stage: connected and neither it nor an ancestor hidden. The
// attribute walk needs no layout, unlike checkVisibility().
function shown(node, stage) {
  if (!node.isConnected) return false;
  for (let n = node; n && n !== stage; n = n.parentElement) if (n.hidden) return false;
  return true;
}

function firstFocusable(node, stage) {
  for (const candidate of node.querySelectorAll(FOCUSABLE)) if (shown(candidate, stage)) return candidate;
  return node;
}

export class Windows {
  constructor(stage) {
    this.stage = stage;
    this.dialogs = new Set();
    this.open = []; // { node, returnTo }, the top one last
    this.inert = [];
    this.dirty = false;
  }

  setRole(node, role) {
    this.dirty = true;
    this.dialogs.delete(node);
    node.removeAttribute("aria-modal");
    node.removeAttribute("aria-live");
    node.removeAttribute("aria-pressed");
    if (role === "dialog") {
      node.setAttribute("role", "dialog");
      node.setAttribute("aria-modal", "true");
      node.tabIndex = -1;
      this.dialogs.add(node);
    } else if (role === "digits") {
      node.inputMode = "numeric";
      node.autocomplete = "one-time-code";
    } else if (role === "pressed") {
      node.setAttribute("aria-pressed", (node.dataset.value ?? "0") !== "0" ? "true" : "false");
    } else if (role === "list" || role === "listitem") {
      node.setAttribute("role", role);
    } else if (role === "status") {
      node.setAttribute("role", "status");
      node.setAttribute("aria-live", "polite");
    } else {
      node.removeAttribute("role");
    }
  }

  top() {
    return this.open.length ? this.open[this.open.length - 1] : null;
  }

  // After the frame's records: who is open, who is on top, where the focus is.
  update() {
    if (!this.dirty) return;
    this.dirty = false;
    const before = this.top();
    const closed = this.open.filter((entry) => !shown(entry.node, this.stage));
    this.open = this.open.filter((entry) => !closed.includes(entry));
    for (const node of this.dialogs) {
      if (!node.isConnected) {
        this.dialogs.delete(node);
        continue;
      }
      if (shown(node, this.stage) && !this.open.some((entry) => entry.node === node))
        this.open.push({ node, returnTo: document.activeElement });
    }
    const top = this.top();
    this.makeInertBehind(top);
    document.body.classList.toggle("window-open", Boolean(top));
    if (top === before) {
      // A large window is made over a few frames: the focus it took on
      // itself moves on to its first control once that has arrived.
      const waiting = top && (!top.node.contains(document.activeElement) || document.activeElement === top.node);
      const first = waiting && firstFocusable(top.node, this.stage);
      if (first && first !== document.activeElement) first.focus();
      return;
    }
    if (top && (!before || !closed.includes(before))) {
      firstFocusable(top.node, this.stage).focus(); // a window opened over what was there
      return;
    }
    const back = before && before.returnTo;
    if (back && back !== document.body && this.focusable(back) && (!top || top.node.contains(back))) back.focus();
    else if (top) firstFocusable(top.node, this.stage).focus();
  }

  focusable(node) {
    return shown(node, this.stage) && !node.disabled && !node.closest("[inert]");
  }

  // The core asks for the focus on an element (the die when its turn comes):
  // not while a window covers it.
  focusUnlessBehind(node) {
    const top = this.top();
    if (top && !top.node.contains(node)) return;
    // focus() lays the page out first: not for the element that has it.
    if (document.activeElement !== node && this.focusable(node)) node.focus();
  }

  // Only what changes is written: each change of `inert` restyles its whole
  // subtree, and this runs whenever anything on the stage was shown or hidden.
  makeInertBehind(top) {
    const behind = new Set();
    for (let n = top && top.node; n && n !== this.stage && n.parentElement; n = n.parentElement) {
      for (const sibling of n.parentElement.children) if (sibling !== n) behind.add(sibling);
    }
    for (const node of this.inert) if (!behind.has(node)) node.inert = false;
    const kept = new Set(this.inert);
    this.inert = [];
    for (const node of behind) {
      if (kept.has(node)) this.inert.push(node);
      else if (!node.inert) {
        node.inert = true;
        this.inert.push(node);
      }
    }
  }
}
