// Table talk in an online match: two players in a private room through
// parvanta-server send each other a phrase, an emoji and a meme, and each
// sees the other's in the other's seat (slot 2, across the board). The host's
// record owns the Hindi and Tamil packs (put into the page's storage as the
// item shop would leave it): his phrases show in their scripts on both
// devices. The chat window is a dialog with 44 px targets on a phone upright
// and sideways and on a desktop.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { artifactsDir } from "./support/artifacts.js";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import { meetPrivately, named, tap, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("chat");
const RECORD = "localData.save";

// Runs in the page: the record file with its "Chats" entry replaced by
// `chats`, written as a journal entry, which the page reads before its
// database. The entry's "" may be the string the other bought items refer
// to: then that string moves to the next reference.
async function giveChats(page, chats) {
  await page.evaluate(
    async ({ chats, name }) => {
      const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const toBase64 = (bytes) => btoa(String.fromCharCode(...bytes));
      let bytes = null;
      const journal = localStorage.getItem(`parvanta:journal:${name}`);
      if (journal) bytes = fromBase64(journal);
      else {
        const db = await new Promise((resolve, reject) => {
          const request = indexedDB.open("parvanta", 1);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        const stored = await new Promise((resolve) => {
          const get = db.transaction("files").objectStore("files").get(name);
          get.onsuccess = () => resolve(get.result);
        });
        bytes = new Uint8Array(stored);
        db.close();
      }
      const find = (pattern, from = 0) => {
        for (let i = from; i + pattern.length <= bytes.length; ++i)
          if (pattern.every((b, k) => bytes[i + k] === b)) return i;
        return -1;
      };
      const id = (at) => bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
      const int32 = (value) => [value & 255, (value >> 8) & 255, (value >> 16) & 255, (value >>> 24) & 255];
      const key = find([5, ..."Chats"].map((c) => (typeof c === "string" ? c.charCodeAt(0) : c)));
      if (key < 0) throw new Error("no Chats entry in the record");
      const at = key + 6;
      const text = new TextEncoder().encode(chats);
      const value = [6, ...int32(900001), text.length, ...text];
      let out;
      if (bytes[at] === 9) out = [...bytes.slice(0, at), ...value, ...bytes.slice(at + 5)];
      else {
        if (bytes[at] !== 6 || bytes[at + 5] !== 0) throw new Error("the Chats entry is not empty");
        const shared = id(at + 1);
        const rest = [...bytes.slice(at + 6)];
        const reference = rest.findIndex((b, i) => b === 9 && rest[i + 1] === (shared & 255) && rest[i + 2] === ((shared >> 8) & 255));
        if (reference >= 0) rest.splice(reference, 5, 6, ...int32(shared), 0);
        out = [...bytes.slice(0, at), ...value, ...rest];
      }
      localStorage.setItem(`parvanta:journal:${name}`, toBase64(Uint8Array.from(out)));
    },
    { chats, name: RECORD },
  );
}

// The fonts Chromium drew an element's text with (DevTools protocol).
async function fontsOf(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
  const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
  await cdp.detach();
  return fonts.map((f) => f.familyName);
}

// Opens the chat (once the last message's wait is over) on a tab.
async function openChat(page, tab) {
  await page.locator('[data-name="ChatButton"]:not([disabled])').waitFor({ timeout: 10_000 });
  await tap(page, "ChatButton");
  await waitShown(page, "ChatWindow");
  await tap(page, tab);
}

// What is wrong with the open chat window as a thing to tap, in CSS px: a
// shown button smaller than 44 px either way, the window or a tab or the
// close button not wholly on the screen, the list overlapping the tabs or
// the close button. (The list scrolls: its buttons past its edge are cut
// off by it, not off the screen.)
async function chatWindowFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const box = (name) => document.querySelector(`[data-name="${name}"]`).getBoundingClientRect();
    const inside = (b) => b.left >= -1 && b.top >= -1 && b.right <= innerWidth + 1 && b.bottom <= innerHeight + 1;
    for (const name of ["ChatWindow", "ChatTabs", "ChatWindowCloseButton"]) if (!inside(box(name))) faults.push(`off screen: ${name}`);
    const list = [...document.querySelectorAll('[data-name="ChatWindow"] > [data-name$="List"]')].find((l) => !l.hidden);
    const shown = list.getBoundingClientRect();
    if (shown.top < box("ChatTabs").bottom - 1 || shown.bottom > box("ChatWindowCloseButton").top + 1) faults.push("the list overlaps");
    for (const button of document.querySelectorAll('[data-name="ChatWindow"] button')) {
      if (!button.checkVisibility()) continue;
      const b = button.getBoundingClientRect();
      if (b.width < 44 || b.height < 44) faults.push(`a target smaller than 44 px: ${button.dataset.name} ${b.width}x${b.height}`);
    }
    return faults;
  });
}

// What a seat's bubble shows: its text, or the picture of the shown content.
function bubble(page, slot) {
  return page.locator(`[data-name="ChatBubble${slot}"]`);
}

async function expectBubble(page, slot, { text, picture }) {
  const b = bubble(page, slot);
  if (text) await b.locator('[data-name="ChatBubbleText"]', { hasText: text }).locator("visible=true").waitFor({ timeout: 10_000 });
  if (picture) await b.locator(`[data-img="${picture}"]`).locator("visible=true").waitFor({ timeout: 10_000 });
}

test("two players exchange a phrase, an emoji and a meme, each shown in the sender's seat, Hindi and Tamil in their scripts", async () => {
  const host = await game.open(await game.context(DESKTOP));
  const guest = await game.open(await game.context(PHONE));
  await giveChats(host, ";hi0;ta0");
  await host.reload();
  await waitShown(host, "PlayOfflineButton", 30_000);
  await meetPrivately(host, guest);
  const hostAxe = axeAudit(host);
  const guestAxe = axeAudit(guest);

  // The host's window: the free phrases, then Hindi, then Tamil.
  await openChat(host, "ChatPhrasesTab");
  assert.equal(await named(host, "ChatWindow").getAttribute("role"), "dialog");
  assert.equal(await host.locator('[data-name="ChatPhraseList"] > button').count(), 18 + 10 + 10);
  assert.equal((await named(host, "ChatPhrase18").innerText()).trim(), "मत मारो");
  assert.equal((await named(host, "ChatPhrase28").innerText()).trim(), "கொல்ல வேண்டாம்");
  await hostAxe("chat window, phrases");
  assert.deepEqual(await chatWindowFaults(host), [], "desktop chat window");
  await tap(host, "ChatPhrase4");
  await waitShown(host, "ChatBubble0");
  await expectBubble(host, 0, { text: "Well played" });
  await expectBubble(guest, 2, { text: "Well played" });
  await guest.getByRole("status").filter({ hasText: /says: Well played/ }).waitFor({ state: "attached" });
  assert.equal(await guest.getByRole("status").getAttribute("aria-live"), "polite");
  assert.equal(await guest.locator("#stage").getAttribute("aria-live"), null, "the stage is not live");

  // The guest's emoji, on a phone.
  await openChat(guest, "ChatEmojisTab");
  await guestAxe("chat window, emojis");
  assert.deepEqual(await chatWindowFaults(guest), [], "phone chat window");
  assert.equal(await named(guest, "ChatEmoji5").getAttribute("aria-label"), "Surprised face");
  await tap(guest, "ChatEmoji5");
  await expectBubble(guest, 0, { picture: "emoji/5" });
  await expectBubble(host, 2, { picture: "emoji/5" });

  // The host's meme.
  await openChat(host, "ChatMemesTab");
  await hostAxe("chat window, memes");
  await tap(host, "ChatMeme3");
  await expectBubble(guest, 2, { picture: "meme/3" });

  // Hindi reaches the guest in Devanagari, Tamil shows in the host's own bubble.
  const inScript = [
    { phrase: "ChatPhrase18", text: "मत मारो", seen: guest, slot: 2, script: /Devanagari/, shot: "chat-hindi-in-its-script.png" },
    { phrase: "ChatPhrase28", text: "கொல்ல வேண்டாம்", seen: host, slot: 0, script: /Tamil/, shot: "chat-tamil-in-its-script.png" },
  ];
  for (const c of inScript) {
    await openChat(host, "ChatPhrasesTab");
    await tap(host, c.phrase);
    await expectBubble(c.seen, c.slot, { text: c.text });
    const fonts = await fontsOf(c.seen, `[data-name="ChatBubble${c.slot}"] [data-name="ChatBubbleText"] .t`);
    assert.ok(fonts.some((family) => c.script.test(family)), `${c.text} drawn with ${fonts.join(", ")}`);
    await c.seen.screenshot({ path: path.join(artifactsDir(), c.shot) });
  }
  await expectBubble(guest, 2, { text: "கொல்ல வேண்டாம்" });
  await guestAxe("match with a bubble");

  // The phone turned sideways.
  await guest.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
  await openChat(guest, "ChatMemesTab");
  assert.deepEqual(await chatWindowFaults(guest), [], "sideways phone chat window");
  await guestAxe("chat window, memes, sideways");
  assert.deepEqual([...hostAxe.found, ...guestAxe.found], []);
});
