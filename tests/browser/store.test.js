// The store and its test store, as a player meets them: a purchase
// completed in the test store's sheet pays what it says, a cancelled one
// pays nothing, one completed as the page reloads is paid once at the next
// start, remove ads stays bought (for a new player too), and a catalogue
// file that is not one sells nothing. The store window and the sheet are
// checked with axe and laid out on a phone upright and sideways and on a
// desktop, with 44 px targets.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE, PHONE_LANDSCAPE } from "./support/browser.js";
import { layoutFaults } from "./support/layout.js";
import { named, tap, waitShown } from "./support/player.js";
import { buyButton, openStore, priceOf, shopBalance, sheet, startPurchase, storeLedger, waitBalance } from "./support/store.js";
import { useGame } from "./support/suite.js";

const game = useGame("store");
const MIN_TOUCH_TARGET_PX = 44;
const catalogue = JSON.parse(readFileSync(new URL("../../web/store-catalogue.json", import.meta.url), "utf8"));
const defaultPrice = (id) => catalogue.products.find((p) => p.id === id).prices["en-US"];

test("a completed test purchase pays its coins once and a cancelled one pays nothing", async () => {
  const page = await game.open(await game.context(PHONE));
  const audit = axeAudit(page);
  await openStore(page, "coins");
  assert.equal(await priceOf(page, 4), defaultPrice("iap.coins_10k"), "the catalogue's price");
  await audit("store window");
  const coins = await shopBalance(page, "coinsTextShop");

  const cancelled = await startPurchase(page, 4);
  await assert.doesNotReject(cancelled.getByText("no money is charged").waitFor());
  assert.ok(await cancelled.evaluate((node) => node.contains(document.activeElement)), "the focus is in the sheet");
  await audit("test store sheet");
  await cancelled.getByRole("button", { name: "Cancel" }).tap();
  await waitShown(page, "dialogPurchaseFailed");
  assert.match(await named(page, "dialogPurchaseFailed").first().innerText(), /cancelled/);
  await audit("purchase failed dialog");
  await tap(page, "dialogPurchaseFailedCloseButton");
  assert.equal(await shopBalance(page, "coinsTextShop"), coins, "a cancelled purchase pays nothing");

  const bought = await startPurchase(page, 4);
  await bought.getByRole("button", { name: "Complete test purchase" }).tap();
  await waitShown(page, "dialogPurchaseSuccess");
  await waitBalance(page, "coinsTextShop", coins + 10_000);
  await audit("purchase complete dialog");
  await tap(page, "dialogPurchaseSuccessCloseButton");
  assert.deepEqual((await storeLedger(page)).unfinished, [], "the transaction is finished");
  await page.reload();
  await waitShown(page, "PlayOfflineButton");
  await page.waitForTimeout(1500);
  await tap(page, "StoreButton");
  assert.equal(await shopBalance(page, "coinsTextShop"), coins + 10_000, "paid once");
  assert.deepEqual(audit.found, []);
});

// Most starts never open the store: its script and catalogue are not part
// of the start, and come with the player's first act, in time for the
// store's prices. (A start with a purchase to finish brings them at once:
// the reload tests below.)
test("the test store and its catalogue are fetched at the player's first act, not with the page", async () => {
  const context = await game.context({ ...PHONE, serviceWorkers: "block" });
  const asked = [];
  context.on("request", (request) => asked.push(new URL(request.url()).pathname));
  const page = await game.open(context);
  await page.waitForTimeout(1500);
  const storeFiles = () => asked.filter((name) => /test_store|store-catalogue/.test(name));
  assert.deepEqual(storeFiles(), [], "nothing of the store before the player acts");
  await openStore(page, "coins");
  assert.equal(await priceOf(page, 4), defaultPrice("iap.coins_10k"), "the catalogue's price");
  assert.equal(storeFiles().length, 2, `the store's script and its catalogue: ${storeFiles()}`);
});

// The page goes at one of the two moments that matter: right after the
// store completed the purchase, before the game's next frame could hear of
// it (the game's frames are stopped, as a closing page's are), or right
// after the game granted and saved it, before the store heard the finish.
// Either way the next start pays it exactly once.
for (const { moment, stop, saysComplete } of [
  { moment: "before the game heard of it", stop: () => { window.parvanta.core.frame = () => ""; }, saysComplete: true },
  { moment: "after the grant, before the finish", stop: () => { window.parvanta.platform.store.finish = () => {}; }, saysComplete: false },
]) {
  test(`a purchase interrupted by a reload ${moment} is paid once at the next start`, async () => {
    const profile = await game.profile(PHONE);
    const page = await game.open(profile);
    await openStore(page, "coins");
    const coins = await shopBalance(page, "coinsTextShop");
    await startPurchase(page, 5);
    await page.evaluate(stop);
    await sheet(page).getByRole("button", { name: "Complete test purchase" }).tap();
    if (!saysComplete) await waitBalance(page, "coinsTextShop", coins + 25_000);
    assert.equal((await storeLedger(page)).unfinished.length, 1, "the store holds it unfinished");
    await page.reload();
    await waitShown(page, "PlayOfflineButton", 30_000);
    await page.waitForFunction(() => !JSON.parse(localStorage.getItem("parvanta:test-store")).unfinished.length);
    assert.equal(await named(page, "dialogPurchaseSuccess").count(), saysComplete ? 1 : 0, "a success dialog only when it was paid now");
    if (saysComplete) await tap(page, "dialogPurchaseSuccessCloseButton");
    await tap(page, "StoreButton");
    assert.equal(await shopBalance(page, "coinsTextShop"), coins + 25_000, "paid once, not twice");

    await page.reload();
    await waitShown(page, "PlayOfflineButton");
    await page.waitForTimeout(1500);
    assert.equal(await named(page, "dialogPurchaseSuccess").count(), 0, "nothing more to grant");
    await tap(page, "StoreButton");
    assert.equal(await shopBalance(page, "coinsTextShop"), coins + 25_000);
  });
}

test("the store window and its sheet work by keyboard and give the focus back, and remove ads stays bought", async () => {
  const page = await game.open(await game.context(DESKTOP));
  // The store window itself: opened from the keyboard, the focus in it,
  // closed by Escape with the focus back on the Store button.
  const storeButton = named(page, "StoreButton").first();
  await storeButton.focus();
  await page.keyboard.press("Enter");
  const store = page.getByRole("dialog", { name: "Store" });
  await store.waitFor();
  await page.waitForFunction(() => document.querySelector('[data-name="WindowStore"]').contains(document.activeElement));
  await page.keyboard.press("Escape");
  await store.waitFor({ state: "hidden" });
  await page.waitForFunction(() => document.activeElement?.dataset.name === "StoreButton");

  await openStore(page, "diamonds");
  // A listener hears which page of the store is chosen.
  const tabs = store.getByRole("button", { pressed: true });
  await page.waitForFunction(() => document.querySelector('[data-name="StoreTab1"]')?.getAttribute("aria-pressed") === "true");
  assert.deepEqual(await tabs.allInnerTexts(), ["Diamonds"], "only the chosen tab is pressed");
  const diamonds = await shopBalance(page, "diamondsTextShop");
  await priceOf(page, 12);
  const product = named(page, buyButton(12)).first();
  await product.focus();
  await page.keyboard.press("Enter");
  await sheet(page).waitFor();
  await page.keyboard.press("Escape");
  await sheet(page).waitFor({ state: "hidden" });
  await waitShown(page, "dialogPurchaseFailed");
  await page.keyboard.press("Enter"); // the failure dialog's OK has the focus
  await page.waitForFunction(() => !document.querySelector('[data-name="dialogPurchaseFailed"]:not([hidden])'));
  assert.ok(await product.evaluate((node) => node === document.activeElement), "the focus is back on the product");
  assert.ok(await named(page, "WindowStore").count(), "Escape closed the sheet, not the store");

  await product.focus();
  await page.keyboard.press("Enter");
  await sheet(page).waitFor();
  await page.keyboard.press("Enter"); // "Complete test purchase" has the focus
  await waitBalance(page, "diamondsTextShop", diamonds + 500);
  await tap(page, "dialogPurchaseSuccessCloseButton");

  await tap(page, "StoreTab2");
  await startPurchase(page, 0);
  await sheet(page).getByRole("button", { name: "Complete test purchase" }).click();
  await waitShown(page, "dialogPurchaseSuccess");
  await tap(page, "dialogPurchaseSuccessCloseButton");
  assert.ok(await named(page, "AdsFreeBtn").first().isDisabled(), "remove ads is bought");
  await page.reload();
  await waitShown(page, "PlayOfflineButton");
  await openStore(page, "offers");
  await page.waitForFunction(() => document.querySelector('[data-name="BuyItemPrice1"]')?.closest("button")?.disabled === false);
  assert.ok(await named(page, "AdsFreeBtn").first().isDisabled(), "still bought after a reload");

  // A new player in this browser: the store restores what it remembers.
  await tap(page, "WindowStoreCloseButton");
  await page.getByRole("button", { name: "Settings", exact: true }).click();
  await page.getByRole("button", { name: "Switch user", exact: true }).click();
  await page.getByRole("dialog", { name: /^Switch to a new player/ }).getByRole("button", { name: "Switch", exact: true }).click();
  await waitShown(page, "PlayOfflineButton", 30_000);
  await openStore(page, "offers");
  await page.waitForFunction(() => document.querySelector('[data-name="BuyItemPrice1"]')?.closest("button")?.disabled === false);
  assert.ok(await named(page, "AdsFreeBtn").first().isDisabled(), "restored for the new player");
  // A new player's starting diamonds: nothing the old menu still did while
  // the switch waited stood in for the new player's record.
  await waitBalance(page, "diamondsTextShop", 500);
});

// A catalogue file that is not one, or lacks a product, is told in the
// page's log and sells nothing it cannot price; the rest of the game goes on.
for (const { what, body, onSale, says } of [
  { what: "that is not a catalogue", body: '{"items": []}', onSale: [], says: 'holds no "products" list' },
  { what: "that is not JSON", body: "<html>", onSale: [], says: "IAP Initizalization FAILED!!" },
  { what: "with a product without a price", body: JSON.stringify({ products: [{ id: "iap.coins_10k", title: "10 000 coins", prices: {} }] }),
    onSale: [], says: "has no usable price" },
  { what: "with one product only", body: JSON.stringify({ products: [catalogue.products[4]] }), onSale: [4], says: "1 products on sale" },
]) {
  test(`a catalogue file ${what} sells only what it prices`, async () => {
    const context = await game.context({ ...DESKTOP, serviceWorkers: "block" });
    await context.route("**/store-catalogue.json", (route) => route.fulfill({ contentType: "application/json", body }));
    const page = await game.open(context);
    await openStore(page, "coins");
    for (let i = 0; i < 100 && !page.log.some((line) => line.includes(says)); ++i) await page.waitForTimeout(100);
    assert.ok(page.log.some((line) => line.includes(says)), `the log says "${says}"`);
    for (const index of [4, 5, 11]) {
      const button = named(page, buyButton(index)).first();
      assert.equal(await button.isDisabled(), !onSale.includes(index), `product ${index}`);
      if (!onSale.includes(index)) assert.equal(await named(page, `BuyItemPrice${index}`).first().innerText(), "Not on sale yet");
    }
  });
}

for (const [device, options] of [
  ["phone", PHONE],
  ["landscape phone", PHONE_LANDSCAPE],
  ["desktop", DESKTOP],
]) {
  test(`the store window and the sheet are laid out on the ${device}`, async () => {
    const page = await game.open(await game.context(options));
    const faults = [];
    for (const tab of ["coins", "diamonds", "offers"]) {
      if (tab === "coins") await openStore(page, tab);
      else await tap(page, `StoreTab${tab === "diamonds" ? 1 : 2}`);
      await priceOf(page, tab === "coins" ? 11 : tab === "diamonds" ? 19 : 3);
      await page.waitForTimeout(600); // the window's animation ends
      const found = await layoutFaults(page, { minTarget: MIN_TOUCH_TARGET_PX });
      assert.ok(found.seen > 8, `${tab}: the products are seen`);
      faults.push(...found.faults.map((fault) => `${tab}: ${fault}`));
    }
    const open = await startPurchase(page, 3);
    const { width, height } = options.viewport;
    for (const button of await open.getByRole("button").all()) {
      const box = await button.boundingBox();
      const name = await button.innerText();
      if (box.width < MIN_TOUCH_TARGET_PX || box.height < MIN_TOUCH_TARGET_PX) faults.push(`sheet: "${name}" is ${box.width}x${box.height}`);
      if (box.x < 0 || box.y < 0 || box.x + box.width > width || box.y + box.height > height) faults.push(`sheet: "${name}" is off screen`);
    }
    assert.deepEqual(faults, []);
  });
}
