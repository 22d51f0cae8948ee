// The test store: the page's purchase service (the core reaches it through
// platform.js). It sells the products of the catalogue file served with the
// page (store-catalogue.json, see docs/purchases.md) at the prices written
// there for the player's language, and asks for no money: a purchase opens
// the store's own sheet over the page, clearly a test purchase, in which the
// player completes it, lets it fail or cancels it.
//
// Like a real store it remembers, in this browser's storage, every
// completed purchase until the game finishes its transaction, and the
// non-consumable products the player owns: both are delivered again when
// the game next initialises the store, so a purchase completed as the page
// closed is not lost, and remove-ads comes back for a new player record.

const LEDGER_KEY = "parvanta:test-store";
const CATALOGUE = "store-catalogue.json";

function emptyLedger() {
  return { unfinished: [], owned: [] };
}

function readLedger() {
  const text = localStorage.getItem(LEDGER_KEY);
  if (!text) return emptyLedger();
  try {
    const ledger = JSON.parse(text);
    const purchase = (p) => p && typeof p.productId === "string" && typeof p.transactionId === "string";
    if (Array.isArray(ledger.unfinished) && ledger.unfinished.every(purchase) && Array.isArray(ledger.owned) &&
        ledger.owned.every((id) => typeof id === "string"))
      return ledger;
  } catch {
    // reported below
  }
  console.warn("test store: its record in this browser is not one it wrote; it starts empty");
  return emptyLedger();
}

// The price for the player's language: the exact tag, then the language
// alone, then the catalogue's default.
function priceFor(prices, languages) {
  for (const tag of languages) if (typeof prices[tag] === "string") return prices[tag];
  for (const tag of languages) {
    const base = tag.split("-")[0];
    if (typeof prices[base] === "string") return prices[base];
  }
  return typeof prices.default === "string" ? prices.default : "";
}

// The catalogue file's products, each { id, title, price }; throws with a
// reason a person can act on when the file is not a catalogue.
export function readCatalogue(file, languages) {
  if (!file || !Array.isArray(file.products)) throw new Error(`${CATALOGUE} holds no "products" list`);
  const products = new Map();
  for (const [i, entry] of file.products.entries()) {
    const where = `${CATALOGUE} product ${i + 1}`;
    if (!entry || typeof entry.id !== "string" || !entry.id) throw new Error(`${where} has no "id"`);
    if (typeof entry.title !== "string" || !entry.title) throw new Error(`${where} (${entry.id}) has no "title"`);
    const price = entry.prices && typeof entry.prices === "object" ? priceFor(entry.prices, languages) : "";
    if (!price || /[\t\n]/.test(price)) throw new Error(`${where} (${entry.id}) has no usable price for ${languages[0] || "this language"} or "default"`);
    products.set(entry.id, { id: entry.id, title: entry.title, price });
  }
  return products;
}

function transactionId() {
  const random = crypto.getRandomValues(new Uint32Array(2));
  return `test-${Date.now().toString(36)}-${random[0].toString(36)}${random[1].toString(36)}`;
}

export class TestStore {
  constructor(core) {
    this.core = core; // () => the core's module
    this.products = null; // id -> { id, title, price, kind }
    this.sheet = null;
  }

  ledger() {
    return readLedger();
  }

  writeLedger(ledger) {
    localStorage.setItem(LEDGER_KEY, JSON.stringify(ledger));
  }

  async initialise(catalogueLines) {
    const registered = new Map();
    for (const line of catalogueLines.split("\n")) {
      const [id, kind] = line.split("\t");
      if (id) registered.set(id, kind);
    }
    let products;
    try {
      const answer = await fetch(CATALOGUE, { cache: "no-cache" });
      if (!answer.ok) throw new Error(`${CATALOGUE}: ${answer.status} ${answer.statusText}`);
      products = readCatalogue(await answer.json(), navigator.languages || [navigator.language]);
    } catch (error) {
      console.warn("test store: no catalogue;", String(error));
      this.core().purchaseInitialisationFailed(String(error.message || error));
      return;
    }
    this.products = new Map();
    const offers = [];
    for (const [id, product] of products) {
      if (!registered.has(id)) {
        console.warn(`test store: ${CATALOGUE} sells ${id}, which the game does not register; not offered`);
        continue;
      }
      this.products.set(id, { ...product, kind: registered.get(id) });
      offers.push(`${id}\t${product.price}`);
    }
    const core = this.core();
    core.purchaseInitialised(offers.join("\n"));
    const ledger = this.ledger();
    for (const purchase of ledger.unfinished) core.purchaseCompleted(purchase.productId, purchase.transactionId, "pending");
    for (const id of ledger.owned)
      if (!ledger.unfinished.some((p) => p.productId === id)) core.purchaseCompleted(id, `test-owned-${id.replace(/[^\w.:-]/g, "_")}`, "restored");
  }

  purchase(productId) {
    const product = this.products && this.products.get(productId);
    const refuse = (failure, reason) => queueMicrotask(() => this.core().purchaseFailed(productId, failure, reason));
    if (!product) return refuse("unavailable", "the test store does not sell it");
    if (this.sheet) return refuse("other", "another test purchase is open");
    this.sheet = new PurchaseSheet(product, (outcome) => this.settle(product, outcome));
  }

  settle(product, outcome) {
    this.sheet = null;
    const core = this.core();
    if (outcome === "complete") {
      // Remembered before the game hears it: a page closed now delivers it
      // again at the next start.
      const ledger = this.ledger();
      const purchase = { productId: product.id, transactionId: transactionId() };
      ledger.unfinished.push(purchase);
      if (product.kind === "non-consumable" && !ledger.owned.includes(product.id)) ledger.owned.push(product.id);
      this.writeLedger(ledger);
      core.purchaseCompleted(purchase.productId, purchase.transactionId, "bought");
    } else if (outcome === "decline") {
      core.purchaseFailed(product.id, "declined", "the test payment was declined");
    } else {
      core.purchaseFailed(product.id, "cancelled", "the player cancelled the test purchase");
    }
  }

  finish(transactionIdToFinish) {
    const ledger = this.ledger();
    const left = ledger.unfinished.filter((p) => p.transactionId !== transactionIdToFinish);
    if (left.length === ledger.unfinished.length) return;
    ledger.unfinished = left;
    this.writeLedger(ledger);
  }
}

// The sheet: a modal dialog over the whole page. The focus moves into it
// and goes back where it was when it closes; the page behind is inert;
// Escape and the back gesture cancel; every choice is a button a thumb can
// hit.
class PurchaseSheet {
  constructor(product, done) {
    this.done = done;
    this.returnTo = document.activeElement;
    this.behind = [...document.body.children].filter((node) => !node.inert);
    for (const node of this.behind) node.inert = true;

    const scrim = document.createElement("div");
    scrim.className = "test-store";
    scrim.innerHTML = `
      <div class="test-store-sheet" role="dialog" aria-modal="true" aria-labelledby="test-store-title" aria-describedby="test-store-note">
        <p class="test-store-badge">Test purchase</p>
        <h2 id="test-store-title"></h2>
        <p class="test-store-price"></p>
        <p id="test-store-note">This is the game's test store: no money is charged. Choose how this purchase ends.</p>
        <div class="test-store-choices">
          <button type="button" data-outcome="complete">Complete test purchase</button>
          <button type="button" data-outcome="decline">Fail: payment declined</button>
          <button type="button" data-outcome="cancel">Cancel</button>
        </div>
      </div>`;
    scrim.querySelector("h2").textContent = product.title;
    scrim.querySelector(".test-store-price").textContent = product.price;
    for (const button of scrim.querySelectorAll("button")) button.addEventListener("click", () => this.close(button.dataset.outcome));
    scrim.addEventListener("keydown", (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        this.close("cancel");
      }
    });
    // The back gesture cancels the sheet instead of closing what is under it.
    this.onBack = (event) => {
      event.stopImmediatePropagation();
      history.pushState({ parvanta: true }, "");
      this.close("cancel");
    };
    window.addEventListener("popstate", this.onBack, { capture: true });
    document.body.append(scrim);
    this.node = scrim;
    scrim.querySelector("button").focus();
  }

  close(outcome) {
    if (!this.node) return;
    this.node.remove();
    this.node = null;
    window.removeEventListener("popstate", this.onBack, { capture: true });
    for (const node of this.behind) node.inert = false;
    if (this.returnTo && this.returnTo.isConnected) this.returnTo.focus();
    this.done(outcome);
  }
}
