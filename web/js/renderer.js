// Mirrors the core's element tree into the page: one DOM node per element,
// changed only by the records the core sends after each frame (see
// src/platform/element_mirror.h). The renderer has no game logic; it draws
// what the tree says and hands taps back by element id.

const RECORD = "\x1e";
const FIELD = "\x1f";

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
    this.restarts = new Map(); // node -> the animation state it takes again next frame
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
      if (handler) handler.call(this, f);
    }
  }

  onN([, id, kind, name]) {
    const node = document.createElement(TAGS[kind] || "div");
    node.dataset.name = name;
    node.dataset.id = id;
    node.className = `el k-${kind}`;
    if (kind === "button" || kind === "toggle") node.type = "button";
    if (kind === "toggle") node.setAttribute("role", "switch");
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
    for (const id of ids) {
      const child = this.node(id);
      if (child) host.appendChild(child);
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
    else if ("value" in node && node.tagName !== "BUTTON") node.value = value;
    node.dataset.value = value;
  }

  onM([, kind, subject, target, elementId]) {
    const node = this.node(elementId);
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
