// The purchase service as the core reaches it (platform.js): the test store
// (test_store.js) and its catalogue file are fetched when they can be of
// use, not with the page. Most starts never open the store, and both would
// otherwise travel and run before the menu's first button.
//
// The core asks for the store at every start. The store is brought in at
// once when it holds something the game must hear at its start (a purchase
// completed but not yet finished, or a product owned: both are delivered as
// the store initialises, so an interrupted purchase is paid at the next
// start and remove-ads holds for a new player record). Otherwise it comes
// with the player's first tap, click or key: the store window opens only
// by one of them, so the store is ready by the time its prices are shown.

const LEDGER_KEY = "parvanta:test-store"; // test_store.js's record in this browser
const FIRST_ACTS = ["pointerdown", "keydown", "click"];

// Whether the store's record holds a purchase to finish or a product owned.
// A record that does not read is the store's to report: it is brought in.
function ledgerHasDeliveries() {
  const text = localStorage.getItem(LEDGER_KEY);
  if (!text) return false;
  try {
    const ledger = JSON.parse(text);
    return !ledger || ledger.unfinished?.length !== 0 || ledger.owned?.length !== 0;
  } catch {
    return true;
  }
}

// Calls `then` once, at the player's first act on the page.
function atFirstAct(then) {
  const act = () => {
    for (const type of FIRST_ACTS) window.removeEventListener(type, act, { capture: true });
    then();
  };
  for (const type of FIRST_ACTS) window.addEventListener(type, act, { capture: true, passive: true });
}

export class Purchases {
  constructor(core) {
    this.core = core; // () => the core's module
    this.store = null; // the TestStore, once loaded
    this.loading = null;
    this.catalogue = null; // the game's product list, until the store has it
  }

  initialise(catalogue) {
    this.catalogue = catalogue;
    const bringIn = () => this.load().catch(() => {}); // told in load()
    if (ledgerHasDeliveries()) bringIn();
    else atFirstAct(bringIn);
  }

  // The store, initialised with the game's product list.
  load() {
    this.loading ??= import("./test_store.js").then(
      ({ TestStore }) => {
        this.store = new TestStore(this.core);
        this.store.initialise(this.catalogue);
        return this.store;
      },
      (error) => {
        this.loading = null; // the next act tries again
        atFirstAct(() => this.load().catch(() => {}));
        console.warn("test store: its script did not load;", String(error));
        this.core().purchaseInitialisationFailed(`the test store did not load: ${error.message || error}`);
        throw error;
      },
    );
    return this.loading;
  }

  // The core buys or finishes only once the store has initialised; the
  // store is asked for all the same rather than assumed.
  purchase(productId) {
    this.load().then((store) => store.purchase(productId), () => this.core().purchaseFailed(productId, "unavailable", "the test store did not load"));
  }

  finish(transactionId) {
    this.load().then((store) => store.finish(transactionId), () => {});
  }
}
