// The browser services the core calls through web/src/browser_bridge.cpp:
// the data folder (localStorage for small files, IndexedDB for the player's
// record, with a synchronous journal so that a tab closed right after a
// write loses nothing), one writer across tabs (Web Locks), WebSockets,
// the online state, the background keep-alive, the reminders (reminders.js),
// the house ads' video (house_ads.js, loaded with the first advert: most
// starts show none) and the purchase service (the test store, test_store.js).

import { Reminders } from "./reminders.js";
import { TestStore } from "./test_store.js";

const DB_NAME = "parvanta";
const STORE = "files";
const SMALL_FILES = new Set(["prefs.txt"]);
const FILE_KEY = (name) => `parvanta:file:${name}`;
const JOURNAL_KEY = (name) => `parvanta:journal:${name}`;

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function fromBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

function openDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function readAll(db) {
  return new Promise((resolve, reject) => {
    const files = {};
    const cursor = db.transaction(STORE, "readonly").objectStore(STORE).openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return resolve(files);
      files[at.key] = new Uint8Array(at.value);
      at.continue();
    };
    cursor.onerror = () => reject(cursor.error);
  });
}

// Holds the data lock for the page's life when no other tab has it.
function takeWriterLock() {
  if (!navigator.locks) {
    console.warn("storage: no Web Locks here; assuming this is the only tab");
    return Promise.resolve(true);
  }
  return new Promise((resolve) => {
    navigator.locks.request("parvanta-data", { ifAvailable: true }, (lock) => {
      resolve(lock !== null);
      return lock ? new Promise(() => {}) : undefined;
    });
  });
}

export class Platform {
  constructor() {
    this.module = null;
    this.sockets = new Map();
    this.keepAlive = 0;
    this.db = null;
    this.writer = false;
    this.pending = new Map(); // name -> write sequence not yet in IndexedDB
    this.sequence = 0;
    this.adSpeed = 1; // the game's clock speed, which the adverts' countdown follows
    this.houseAds = null;
    this.houseAdsLoading = null;
    // Before the game's input is attached (main.js), so that a playing
    // video hears the back gesture first.
    window.addEventListener("popstate", (event) => this.houseAds?.back(event));
    this.reminders = new Reminders();
    this.store = new TestStore(() => this.module);
  }

  // The data folder as it stands, journal applied; decides who may write.
  async loadFiles() {
    // The lock and the database are asked for at once: opening the
    // database writes nothing, and what is read waits for the lock's answer.
    const database = openDatabase();
    database.catch(() => {}); // reported below
    this.writer = await takeWriterLock();
    let files = {};
    try {
      this.db = await database;
      files = await readAll(this.db);
    } catch (error) {
      console.warn("storage: IndexedDB unavailable, the record lives in localStorage only", error);
    }
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      const file = key.startsWith("parvanta:file:") ? key.slice(14) : null;
      if (file !== null) files[file] = fromBase64(localStorage.getItem(key));
    }
    // A journal entry is a write the database may not have finished.
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (!key.startsWith("parvanta:journal:")) continue;
      const name = key.slice(17);
      files[name] = fromBase64(localStorage.getItem(key));
      if (this.writer) this.persist(name, files[name]);
    }
    return files;
  }

  storeWrite(name, bytes) {
    if (!this.writer) return false;
    if (SMALL_FILES.has(name) || !this.db) {
      localStorage.setItem(FILE_KEY(name), toBase64(bytes));
      return true;
    }
    localStorage.setItem(JOURNAL_KEY(name), toBase64(bytes));
    this.persist(name, bytes);
    return true;
  }

  persist(name, bytes) {
    const sequence = ++this.sequence;
    this.pending.set(name, sequence);
    const tx = this.db.transaction(STORE, "readwrite", { durability: "strict" });
    tx.objectStore(STORE).put(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), name);
    tx.oncomplete = () => {
      // Only the last write of a file clears its journal.
      if (this.pending.get(name) !== sequence) return;
      this.pending.delete(name);
      localStorage.removeItem(JOURNAL_KEY(name));
    };
    tx.onerror = () => console.error("storage: IndexedDB write failed; the journal keeps", name, tx.error);
  }

  storeRemove(name) {
    if (!this.writer) return false;
    localStorage.removeItem(FILE_KEY(name));
    localStorage.removeItem(JOURNAL_KEY(name));
    if (this.db) this.db.transaction(STORE, "readwrite").objectStore(STORE).delete(name);
    return true;
  }

  socketOpen(handle, url) {
    let socket;
    try {
      socket = new WebSocket(url);
    } catch (error) {
      queueMicrotask(() => this.module.socketClosed(handle, String(error)));
      return;
    }
    this.sockets.set(handle, socket);
    socket.onopen = () => this.module.socketOpened(handle);
    socket.onmessage = (event) => {
      if (typeof event.data === "string") this.module.socketMessage(handle, event.data);
    };
    socket.onclose = (event) => {
      if (this.sockets.get(handle) !== socket) return;
      this.sockets.delete(handle);
      this.module.socketClosed(handle, event.reason || `closed (${event.code})`);
    };
  }

  socketSend(handle, frame) {
    const socket = this.sockets.get(handle);
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(frame);
  }

  socketClose(handle) {
    const socket = this.sockets.get(handle);
    this.sockets.delete(handle);
    if (socket) socket.close(1000, "bye");
  }

  online() {
    return navigator.onLine;
  }

  purchaseInitialise(catalogue) {
    this.store.initialise(catalogue);
  }

  purchaseStart(productId) {
    this.store.purchase(productId);
  }

  purchaseFinish(transactionId) {
    this.store.finish(transactionId);
  }

  adPlay(showing, placement, rewarded, seconds, testMode) {
    this.loadHouseAds().then(
      (ads) => ads.play({ showing, placement, rewarded, seconds, testMode }),
      (error) => {
        console.warn("house ads: the video player did not load", String(error));
        this.module.adEnded(showing, "failed");
      },
    );
  }

  loadHouseAds() {
    this.houseAdsLoading ??= import("./house_ads.js").then(
      ({ HouseAds }) => (this.houseAds = new HouseAds((showing, result) => this.module.adEnded(showing, result), this.adSpeed)),
      (error) => {
        this.houseAdsLoading = null; // the next advert tries again
        throw error;
      },
    );
    return this.houseAdsLoading;
  }

  keepAliveStart(intervalMs) {
    this.keepAliveStop();
    this.keepAlive = setInterval(() => this.module.keepAliveTick(), intervalMs);
  }

  keepAliveStop() {
    if (this.keepAlive) clearInterval(this.keepAlive);
    this.keepAlive = 0;
  }
}

// The deployment's addresses for the core (apart by commas): this page's own
// server first, then the "servers" of servers.json beside the page, which an
// operator of several processes puts there (docs/protocol.md, The game on
// several processes). Without that file the page knows its own server only.
export async function deploymentAddresses(own) {
  const addresses = [own];
  try {
    const answer = await fetch("servers.json", { cache: "no-store" });
    const listed = answer.ok ? (await answer.json()).servers : [];
    for (const address of Array.isArray(listed) ? listed : []) {
      const usable = typeof address === "string" && /^wss?:\/\/[^\s,@/]+(\/[^\s,]*)?$/.test(address);
      if (usable && !addresses.includes(address)) addresses.push(address);
      else if (!usable) console.warn("servers.json: not a server address, left out:", String(address));
    }
  } catch (error) {
    console.warn("servers.json unreadable; this server only", String(error));
  }
  return addresses.join(",");
}
