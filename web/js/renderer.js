// Mirrors the core's element tree into the page: one DOM node per element,
// changed only by the records the core sends after each frame (see
// src/platform/element_mirror.h). The renderer has no game logic; it draws
// what the tree says and hands taps back by element id.

import { Windows } from "./windows.js";

const RECORD = "\x1e";
const FIELD = "\x1f";

// Records that can open, close or reorder a window.
const WINDOW_RECORDS = "ADKW";

const TAGS = { button: "button", toggle: "button", input: "input", slider: "input", dropdown: "select" };

function rgba(r, g, b, a) {
  const c = (v) => Math.round(Number(v) * 255);
  return `rgba(${c(r)}, ${c(g)}, ${c(b)}, ${Number(a)})`;
}

export class Renderer {
  constructor(stage, media) {
    this.stage = stage;
    this.media = media;
    this.nodes = new Map();
    this.windows = new Windows(stage);
    this.restarts = new Map(); // node -> the animation state it takes again next frame
    this.focusAsked = null; // the element the core asked the focus for in this frame
  }

  restartAnimations() {
    for (const [node, state] of this.restarts) if (node.isConnected) node.classList.add(state);
    this.restarts.clear();
  }

  node(id) {
    return this.nodes.get(Number(id));
  }

  apply(changes) {
    if (!changes) return;
    for (const record of changes.split(RECORD)) {
      if (!record) continue;
      const f = record.split(FIELD);
      const handler = this[`on${f[0]}`];
      if (WINDOW_RECORDS.includes(f[0])) this.windows.dirty = true;
      if (handler) handler.call(this, f);
    }
    this.windows.update();
    // focus() lays the page out at once: after the frame's writes it does so
    // once, instead of once more for every write that follows it.
    const asked = this.focusAsked;
    this.focusAsked = null;
    if (asked && asked.isConnected) this.windows.focusUnlessBehind(asked);
  }

  onN([, id, kind, name]) {
    const node = document.createElement(TAGS[kind] || "div");
    node.dataset.name = name;
    node.dataset.id = id;
    node.className = `el k-${kind}`;
    if (kind === "button" || kind === "toggle") node.type = "button";
    if (kind === "toggle") {
      node.setAttribute("role", "switch");
      node.setAttribute("aria-checked", "false"); // a value record comes only when it is not 0
    }
    if (kind === "slider") node.type = "range";
    if (kind === "input") {
      node.type = "text";
      node.autocomplete = "off";
    }
    this.nodes.set(Number(id), node);
  }

  onK([, parent, ...ids]) {
    const host = parent === "0" ? this.stage : this.node(parent);
    if (!host) return;
    // Only what is out of place moves (a moved node loses the focus); the
    // element's own label stays first.
    const skipLabel = (node) => (node && !node.dataset.id ? skipLabel(node.nextElementSibling) : node);
    let at = skipLabel(host.firstElementChild);
    for (const id of ids) {
      const child = this.node(id);
      if (!child) continue;
      if (child === at) at = skipLabel(at.nextElementSibling);
      else host.insertBefore(child, at);
    }
  }

  onD([, id]) {
    const node = this.node(id);
    if (!node) return;
    for (const inner of node.querySelectorAll("[data-id]")) this.nodes.delete(Number(inner.dataset.id));
    this.nodes.delete(Number(id));
    node.remove();
  }

  onA([, id, on]) {
    const node = this.node(id);
    if (node) node.hidden = on !== "1";
  }

  onT([, id, text]) {
    const node = this.node(id);
    if (!node) return;
    if (node.tagName === "INPUT") {
      if (node.value !== text) node.value = text;
      return;
    }
    let label = node.firstElementChild && node.firstElementChild.classList.contains("t") ? node.firstElementChild : null;
    if (!label) {
      if (!text) return;
      label = document.createElement("span");
      label.className = "t";
      node.prepend(label);
    }
    label.textContent = text;
    if (node.tagName === "BUTTON" && !node.getAttribute("aria-label")) node.title = text;
  }

  onL([, id, label]) {
    const node = this.node(id);
    if (!node) return;
    if (label) {
      node.setAttribute("aria-label", label);
      node.removeAttribute("title");
    } else {
      node.removeAttribute("aria-label");
    }
  }

  onW([, id, role]) {
    const node = this.node(id);
    if (node) this.windows.setRole(node, role);
  }

  onI([, id, picture]) {
    const node = this.node(id);
    if (!node) return;
    node.style.backgroundImage = picture ? `url("art/${picture}.svg")` : "";
    if (picture) node.dataset.img = picture;
    else delete node.dataset.img;
  }

  onC([, id, r, g, b, a]) {
    const node = this.node(id);
    if (node) node.style.setProperty("--c", rgba(r, g, b, a));
  }

  onE([, id, on]) {
    const node = this.node(id);
    if (!node) return;
    const off = on !== "1";
    if ("disabled" in node) node.disabled = off;
    node.toggleAttribute("aria-disabled", off);
    if (off) node.setAttribute("aria-disabled", "true");
  }

  onP([, id, x, y]) {
    const node = this.node(id);
    if (!node) return;
    node.style.setProperty("--x", `${x}px`);
    node.style.setProperty("--y", `${y}px`);
  }

  onS([, id, x, y]) {
    const node = this.node(id);
    if (!node) return;
    node.style.setProperty("--sx", x);
    node.style.setProperty("--sy", y);
  }

  onR([, id, degrees]) {
    const node = this.node(id);
    if (node) node.style.setProperty("--r", `${degrees}deg`);
  }

  onF([, id, fill]) {
    const node = this.node(id);
    if (node) node.style.setProperty("--fill", fill);
  }

  onV([, id, value]) {
    const node = this.node(id);
    if (!node) return;
    if (node.getAttribute("role") === "switch") node.setAttribute("aria-checked", value !== "0" ? "true" : "false");
    else if (node.hasAttribute("aria-pressed")) node.setAttribute("aria-pressed", value !== "0" ? "true" : "false");
    else if ("value" in node && node.tagName !== "BUTTON") node.value = value;
    node.dataset.value = value;
  }

  onM([, kind, subject, target, elementId]) {
    const node = this.node(elementId);
    if (kind === "focus") {
      if (node) this.focusAsked = node;
      return;
    }
    if (kind === "animation" && node) {
      const state = `anim-${subject}`;
      const repeated = node.classList.contains(state);
      for (const cls of [...node.classList]) if (cls.startsWith("anim-")) node.classList.remove(cls);
      if (!repeated) {
        this.restarts.delete(node);
        node.classList.add(state);
        return;
      }
      // The same state again restarts it: the class goes for this frame and
      // comes back in the next, instead of a layout forced at once.
      if (!this.restarts.size) requestAnimationFrame(() => this.restartAnimations());
      this.restarts.set(node, state);
      return;
    }
    this.media(kind, subject, target, node);
  }
}
