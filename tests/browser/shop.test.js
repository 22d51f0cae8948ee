// The item shop as a player meets it: short of coins the Bengali phrases
// are refused with the no-coins dialog; with coins bought in the test store
// they are bought, and so is an emoji pack; the marks stay after a reload;
// and in the next online match (the computer fills the table) the bought
// phrase and emoji are in the chat window and reach the player's bubble.
// Every screen of the shop is checked with axe, worked by keyboard with the
// focus kept in its dialogs, and laid out on a phone upright and sideways
// and on a desktop with 44 px targets.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE, PHONE_LANDSCAPE } from "./support/browser.js";
import { layoutFaults } from "./support/layout.js";
import { named, startFromSetup, tap, textOf, waitGone, waitShown } from "./support/player.js";
import { openStore, sheet, startPurchase, waitBalance } from "./support/store.js";
import { useGame } from "./support/suite.js";

const game = useGame("shop");
const MIN_TOUCH_TARGET_PX = 44;
const BENGALI_FIRST_PHRASE = "দয়া করে হত্যা করবেন না";

async function openShop(page) {
  await tap(page, "ItemShopButton");
  await waitShown(page, "WindowItemShop");
}

async function chooseLanguage(page, code) {
  await tap(page, "ItemShopLanguageButton");
  await waitShown(page, "ItemShopLanguageList");
  await tap(page, `ItemShopLanguage_${code}`);
  await waitGone(page, "ItemShopLanguageList");
}

// The card's buy button, then the confirmation: returns the question it asked.
async function askToBuy(page, card) {
  await tap(page, `${card}Buy`);
  await waitShown(page, "dialogPurchaseConfirm");
  return (await named(page, "dialogPurchaseConfirm").first().getAttribute("aria-label")) || "";
}

async function buy(page, card) {
  const question = await askToBuy(page, card);
  await tap(page, "purchaseCnfrmBtn");
  await waitGone(page, "dialogPurchaseConfirm");
  return question;
}

async function shopBalance(page, name) {
  return Number((await textOf(page, name)).replace(/\D/g, ""));
}

// The layout faults of the shop as it stands, less those of what its page
// cuts off at its scrolling edge (a card half scrolled out is not under the
// tabs or the Close button, whatever its box says).
async function shopLayoutFaults(page) {
  const found = await layoutFaults(page, { minTarget: MIN_TOUCH_TARGET_PX });
  const cutOff = await page.evaluate(() => {
    const names = [];
    for (const list of document.querySelectorAll('[data-name^="ItemShopPage"]:not([hidden])')) {
      const edge = list.getBoundingClientRect();
      for (const node of list.querySelectorAll("[data-name]")) {
        const box = node.getBoundingClientRect();
        if (box.top < edge.top - 1 || box.bottom > edge.bottom + 1) names.push(node.dataset.name);
      }
    }
    return names;
  });
  const faults = found.faults.filter((fault) => !cutOff.some((name) => fault.includes(`${name} "`) || fault.includes(`${name} [`)));
  return { faults, seen: found.seen };
}

async function openChat(page, tab) {
  await page.locator('[data-name="ChatButton"]:not([disabled])').waitFor({ timeout: 10_000 });
  await tap(page, "ChatButton");
  await waitShown(page, "ChatWindow");
  await tap(page, tab);
}

test("a chat pack in another language and an emoji pack are bought, then used in the next online match", async () => {
  const page = await game.open(await game.profile(PHONE));
  const axe = axeAudit(page);
  await openShop(page);
  // The shop's page comes over a few frames, card after card.
  const cards = named(page, "ItemShopChatCards").locator(":scope > [data-name^=ChatCard_]");
  await cards.nth(5).waitFor({ state: "attached" });
  assert.equal(await cards.count(), 6, "the English packs first");
  await axe("item shop, chat packs");
  await tap(page, "ItemShopLanguageButton");
  await waitShown(page, "ItemShopLanguageList");
  await axe("item shop, language list");
  await tap(page, "ItemShopLanguage_be");
  await waitShown(page, "ChatCard_be0");
  assert.equal(await named(page, "ItemShopChatCards").locator(":scope > [data-name^=ChatCard_]").count(), 1);
  assert.equal(await textOf(page, "ChatCard_be0Phrase0"), BENGALI_FIRST_PHRASE, "the card previews its phrases");
  assert.equal(await textOf(page, "ChatCard_be0Buy"), "100 000");

  // 10 000 coins do not buy a pack of 100 000: the no-coins dialog, and
  // nothing taken.
  const coinsBefore = await shopBalance(page, "ItemShopCoinsText");
  assert.match(await askToBuy(page, "ChatCard_be0"), /^Buy Bengali phrases for 100 000 coins\?$/);
  await axe("purchase confirmation");
  await tap(page, "purchaseCnfrmBtn");
  await waitShown(page, "dialogNoCoins");
  await axe("not enough coins");
  await tap(page, "NoCoinsOkButton");
  assert.equal(await shopBalance(page, "ItemShopCoinsText"), coinsBefore);
  await waitShown(page, "ChatCard_be0Buy");

  // Coins from the store, then the pack.
  await tap(page, "WindowItemShopCloseButton");
  await waitGone(page, "WindowItemShop");
  await openStore(page, "coins");
  const bought = await startPurchase(page, 9);
  await bought.getByRole("button", { name: "Complete test purchase" }).tap();
  await waitShown(page, "dialogPurchaseSuccess");
  await tap(page, "dialogPurchaseSuccessCloseButton");
  await tap(page, "WindowStoreCloseButton");
  await waitGone(page, "WindowStore");
  await openShop(page);
  await chooseLanguage(page, "be");
  const coins = await shopBalance(page, "ItemShopCoinsText");
  await buy(page, "ChatCard_be0");
  await waitShown(page, "dialogPurchaseSuccess");
  assert.match(await textOf(page, "dialogPurchaseSuccess"), /Bengali phrases bought/);
  await axe("purchase complete");
  await tap(page, "dialogPurchaseSuccessCloseButton");
  await waitShown(page, "ChatCard_be0Owned");
  assert.equal(await named(page, "ChatCard_be0Buy").count(), 0, "an owned pack has no buy button");
  await waitBalance(page, "ItemShopCoinsText", coins - 100_000);

  // An emoji pack for 400 of the 500 diamonds; a meme pack is then too dear.
  await tap(page, "ItemShopTab1");
  await waitShown(page, "EmojiCard0");
  await axe("item shop, emoji packs");
  assert.match(await buy(page, "EmojiCard0"), /Cat emojis for 400 diamonds/);
  await waitShown(page, "dialogPurchaseSuccess");
  await tap(page, "dialogPurchaseSuccessCloseButton");
  await waitShown(page, "EmojiCard0Owned");
  await waitBalance(page, "ItemShopDiamondsText", 100);
  await tap(page, "ItemShopTab2");
  await axe("item shop, meme packs");
  await buy(page, "MemeCard0");
  await waitShown(page, "dialogNoDiam");
  await axe("not enough diamonds");
  await tap(page, "dialogNoDiamCloseButton");
  await waitShown(page, "MemeCard0Buy");

  // Kept: after a reload the cards are still owned.
  await page.reload();
  await waitShown(page, "PlayOfflineButton", 30_000);
  await openShop(page);
  await tap(page, "ItemShopTab1");
  await waitShown(page, "EmojiCard0Owned");
  await tap(page, "WindowItemShopCloseButton");
  await waitGone(page, "WindowItemShop");

  // The next match: online, the computer filling the table.
  await tap(page, "onlineBtnImg");
  await tap(page, "TwoPlayerMenuButton");
  await startFromSetup(page, { axe });
  await waitShown(page, "Board", 30_000);
  await openChat(page, "ChatPhrasesTab");
  assert.equal(await page.locator('[data-name="ChatPhraseList"] > button').count(), 18 + 10, "the free phrases, then Bengali");
  assert.equal(await textOf(page, "ChatPhrase18"), BENGALI_FIRST_PHRASE);
  await axe("chat window with the bought phrases");
  await tap(page, "ChatPhrase18");
  await page.locator('[data-name="ChatBubble0"] [data-name="ChatBubbleText"]', { hasText: BENGALI_FIRST_PHRASE })
    .locator("visible=true").waitFor({ timeout: 10_000 });
  await openChat(page, "ChatEmojisTab");
  // The tab fills its list in the core's next frame.
  await page.locator('[data-name="ChatEmojiList"] > button').nth(23).waitFor({ timeout: 10_000 });
  assert.equal(await page.locator('[data-name="ChatEmojiList"] > button').count(), 24, "the free pack and the cats");
  assert.equal(await named(page, "ChatEmoji12").getAttribute("aria-label"), "Grinning cat");
  await tap(page, "ChatEmoji12");
  await page.locator('[data-name="ChatBubble0"] [data-img="emoji/12"]').locator("visible=true").waitFor({ timeout: 10_000 });
  assert.deepEqual(axe.found, []);
});

test("the shop works by keyboard: the focus goes into each dialog and the drop-down and comes back", async () => {
  const page = await game.open(await game.context(DESKTOP));
  const focusedName = () => page.evaluate(() => document.activeElement?.dataset.name);
  const shopButton = named(page, "ItemShopButton").first();
  await shopButton.focus();
  await page.keyboard.press("Enter");
  await page.getByRole("dialog", { name: "Item shop" }).waitFor();
  await page.waitForFunction(() => document.querySelector('[data-name="WindowItemShop"]').contains(document.activeElement));
  // A listener hears which tab and which language are chosen.
  await page.waitForFunction(() => document.querySelector('[data-name="ItemShopTab0"]')?.getAttribute("aria-pressed") === "true");
  assert.equal(await named(page, "ItemShopLanguageButton").getAttribute("aria-label"), "Language: English");

  // The drop-down: opened, the focus on the language shown; Escape closes
  // the list only, with the focus back on the drop-down.
  await named(page, "ItemShopLanguageButton").focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.activeElement?.dataset.name === "ItemShopLanguage_en");
  assert.equal(await named(page, "ItemShopLanguage_en").getAttribute("aria-pressed"), "true");
  await page.keyboard.press("Escape");
  await waitGone(page, "ItemShopLanguageList");
  await page.waitForFunction(() => document.activeElement?.dataset.name === "ItemShopLanguageButton");
  // Chosen by keyboard: Telugu.
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.activeElement?.dataset.name === "ItemShopLanguage_en");
  await named(page, "ItemShopLanguage_te").focus();
  await page.keyboard.press("Enter");
  await waitShown(page, "ChatCard_te0");
  await page.waitForFunction(() => document.activeElement?.dataset.name === "ItemShopLanguageButton");
  assert.equal(await named(page, "ItemShopLanguageButton").getAttribute("aria-label"), "Language: Telugu");

  // The confirmation: the focus on Cancel, which buys nothing; Escape
  // closes it, and the focus goes back to the card.
  const card = named(page, "ChatCard_te0Buy").first();
  assert.equal(await card.getAttribute("aria-label"), "Buy Telugu phrases for 100 000 coins");
  await card.focus();
  await page.keyboard.press("Enter");
  await waitShown(page, "dialogPurchaseConfirm");
  await page.waitForFunction(() => document.activeElement?.dataset.name === "dialogPurchaseConfirmCloseButton");
  assert.equal((await named(page, "dialogPurchaseConfirmCloseButton").innerText()).trim(), "Cancel");
  await page.keyboard.press("Escape");
  await waitGone(page, "dialogPurchaseConfirm");
  await page.waitForFunction(() => document.activeElement?.dataset.name === "ChatCard_te0Buy");
  assert.ok(await named(page, "WindowItemShop").count(), "Escape closed the confirmation, not the shop");
  await page.keyboard.press("Escape");
  await waitGone(page, "WindowItemShop");
  assert.equal(await focusedName(), "ItemShopButton");
});

// Two presses of Escape quicker than a frame are two presses: the first
// closes the confirmation, the second the shop under it.
test("two quick presses of Escape close the confirmation, then the shop", async () => {
  const page = await game.open(await game.context(DESKTOP));
  await openShop(page);
  await chooseLanguage(page, "te");
  await askToBuy(page, "ChatCard_te0");
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");
  await waitGone(page, "dialogPurchaseConfirm");
  await waitGone(page, "WindowItemShop");
  assert.equal(await named(page, "windowAppQuit").count(), 0, "the second press was not taken for a third");
});

for (const [device, options] of [
  ["phone", PHONE],
  ["landscape phone", PHONE_LANDSCAPE],
  ["desktop", DESKTOP],
]) {
  test(`the item shop is laid out on the ${device}`, async () => {
    const page = await game.open(await game.context(options));
    const axe = axeAudit(page);
    await openShop(page);
    const faults = [];
    for (const { tab, first, screen } of [
      { tab: 0, first: "ChatCard_en0", screen: "chat packs" },
      { tab: 1, first: "EmojiCard0", screen: "emoji packs" },
      { tab: 2, first: "MemeCard0", screen: "meme packs" },
    ]) {
      await tap(page, `ItemShopTab${tab}`);
      await waitShown(page, first);
      await page.waitForTimeout(600); // the window's animation ends
      const found = await shopLayoutFaults(page);
      assert.ok(found.seen > 6, `${screen}: the cards are seen`);
      faults.push(...found.faults.map((fault) => `${screen}: ${fault}`));
      await axe(`${device}: ${screen}`);
    }
    await tap(page, "ItemShopTab0");
    await tap(page, "ItemShopLanguageButton");
    await waitShown(page, "ItemShopLanguageList");
    faults.push(...(await shopLayoutFaults(page)).faults.map((fault) => `languages: ${fault}`));
    await tap(page, "ItemShopLanguage_gu");
    await waitShown(page, "ChatCard_gu0");
    await askToBuy(page, "ChatCard_gu0");
    await page.waitForTimeout(600);
    faults.push(...(await shopLayoutFaults(page)).faults.map((fault) => `confirmation: ${fault}`));
    assert.deepEqual(faults, []);
    assert.deepEqual(axe.found, []);
  });
}
