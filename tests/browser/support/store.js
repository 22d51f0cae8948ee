// What a player does in the store and in the test store's sheet: open the
// store on a tab, wait for the store's prices, buy a product, answer the
// sheet. The sheet is found as a player finds it: the dialog that says it
// is a test purchase.
import { named, tap, waitShown } from "./player.js";

const TABS = { coins: 0, diamonds: 1, offers: 2 };

// The product buttons' names by index (remove ads has the menu's name).
export const buyButton = (index) => (index === 0 ? "AdsFreeBtn" : `BuyItem${index}`);

export async function openStore(page, tab) {
  await tap(page, "StoreButton");
  await waitShown(page, "WindowStore");
  await tap(page, `StoreTab${TABS[tab]}`);
}

// The price label of a product once the store has given its price.
export async function priceOf(page, index) {
  const label = named(page, `BuyItemPrice${index}`).first();
  await label.waitFor();
  await page.waitForFunction((name) => {
    const node = document.querySelector(`[data-name="${name}"]`);
    return node && node.closest("button") && !node.closest("button").disabled;
  }, `BuyItemPrice${index}`);
  return (await label.innerText()).trim();
}

export function sheet(page) {
  return page.getByRole("dialog").filter({ hasText: "Test purchase" });
}

// Taps the product and waits for the sheet.
export async function startPurchase(page, index) {
  await priceOf(page, index);
  await tap(page, buyButton(index));
  await sheet(page).waitFor();
  return sheet(page);
}

// The test store's memory in this browser: purchases not yet finished and
// the products owned.
export function storeLedger(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("parvanta:test-store") || '{"unfinished":[],"owned":[]}'));
}

export async function shopBalance(page, name) {
  return Number((await named(page, name).first().innerText()).replace(/\D/g, ""));
}

// Waits until the store window's balance label shows `value`.
export async function waitBalance(page, name, value, timeout = 20_000) {
  await page.waitForFunction(
    ([n, v]) => Number((document.querySelector(`[data-name="${n}"]`)?.textContent || "").replace(/\D/g, "")) === v,
    [name, value],
    { timeout },
  );
}
