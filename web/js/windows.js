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

// How many elements a change of `inert` restyles at once: in the frame a
// window opens (which lays the window out too), and in each frame after.
const INERT_AT_ONCE = 12;
const INERT_PER_FRAME = 100;

function subtreeSize(node) {
  return 1 + node.getElementsByTagName("*").length;
}

// Whether a subtree's element children can stand for it, made inert one by
// one: a plain box that says nothing itself. Not a control, a named or
// scrolling region (a scrolling box whose content is inert but not itself
// is a region the keyboard cannot reach).
function splittable(node) {
  if (!node.firstElementChild || node.matches(FOCUSABLE) || node.tabIndex >= 0) return false;
  if (node.hasAttribute("role") || node.hasAttribute("aria-label")) return false;
  const { overflowX, overflowY } = getComputedStyle(node);
  return !/auto|scroll/.test(overflowX + overflowY);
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
    // What is behind the top window -> the nodes made inert for it (itself,
    // or its controls and then its parts); the parts still to come.
    this.inertParts = new Map();
    this.inertQueue = [];
    this.inertFrame = 0;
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
  // Making the board inert restyles every square and pawn: a task of a
  // quarter of a second on a slow phone, in the frame that also lays out the
  // new window. So what is behind becomes inert a share per frame: at once
  // what is small, and of a larger subtree at once its enabled controls (Tab
  // and a tap must never reach behind the window), the rest in the frames
  // after, a large subtree child by child. Inertness is given back at once:
  // the focus returns there in the same frame.
  makeInertBehind(top) {
    const behind = new Set();
    for (let n = top && top.node; n && n !== this.stage && n.parentElement; n = n.parentElement) {
      for (const sibling of n.parentElement.children) if (sibling !== n) behind.add(sibling);
    }
    for (const [owner, parts] of this.inertParts) {
      if (behind.has(owner)) continue;
      for (const node of parts) node.inert = false;
      this.inertParts.delete(owner);
    }
    this.inertQueue = this.inertQueue.filter(({ owner }) => this.inertParts.has(owner));
    let budget = INERT_AT_ONCE;
    for (const owner of behind) {
      if (this.inertParts.has(owner) || owner.inert) continue;
      const size = subtreeSize(owner);
      if (size <= budget || owner.matches(FOCUSABLE)) {
        budget -= size;
        owner.inert = true;
        this.inertParts.set(owner, [owner]);
        continue;
      }
      const controls = [...owner.querySelectorAll(FOCUSABLE)].filter((node) => !node.inert && shown(node, this.stage));
      for (const node of controls) node.inert = true;
      this.inertParts.set(owner, controls);
      this.inertQueue.push({ owner, node: owner });
    }
    if (this.inertQueue.length && !this.inertFrame) this.inertFrame = requestAnimationFrame(() => this.inertShare());
  }

  // One frame's share of what waits to become inert.
  inertShare() {
    this.inertFrame = 0;
    let budget = INERT_PER_FRAME;
    while (this.inertQueue.length) {
      const { owner, node } = this.inertQueue[0];
      const size = subtreeSize(node);
      if (size > INERT_PER_FRAME && splittable(node)) {
        const children = [...node.children].filter((child) => !child.inert).map((child) => ({ owner, node: child }));
        this.inertQueue.splice(0, 1, ...children);
        continue;
      }
      if (size > budget && budget < INERT_PER_FRAME) break;
      this.inertQueue.shift();
      budget -= size;
      if (node.inert) continue;
      node.inert = true;
      this.inertParts.get(owner).push(node);
    }
    if (this.inertQueue.length) this.inertFrame = requestAnimationFrame(() => this.inertShare());
  }
}
