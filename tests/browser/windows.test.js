// The menu's windows as a player meets them by keyboard and screen reader:
// each is a dialog named by its title that takes the focus, keeps Tab
// inside, closes on Escape and gives the focus back; axe-core finds nothing
// on any of them. And no window is a dead end: Switch user asks and then
// starts a new player, Rate now opens the store page in a new tab, Quit
// leaves a page that says so, a wrong room code is told over the setup
// screen, and Escape leaves that screen for the menu.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import { useGame } from "./support/suite.js";

const game = useGame("windows");
const button = (scope, name) => scope.getByRole("button", { name, exact: true });

// The focused element is inside `dialog`.
const focusInside = (dialog) => dialog.evaluate((node) => node.contains(document.activeElement));

test("every menu window is a modal dialog: named, focused, closed by Escape, the focus given back", async () => {
  const page = await game.open(await game.context(PHONE));
  const axe = axeAudit(page);
  // opener on the menu, the window's name
  const windows = [
    ["Settings", "Settings"],
    ["Game modes", "Game modes"],
    ["Rate us", "Enjoying Parvanta? Rate us!"],
    ["Quit", "Quit Parvanta?"],
    ["Play Offline", "Play against the computer"],
  ];
  for (const [opener, name] of windows) {
    await button(page, opener).focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name });
    await dialog.waitFor();
    assert.equal(await dialog.getAttribute("aria-modal"), "true", name);
    assert.ok(await focusInside(dialog), `${name}: the focus moves in`);
    for (let i = 0; i < 6; ++i) await page.keyboard.press("Tab");
    assert.ok(await focusInside(dialog), `${name}: Tab stays inside`);
    await page.waitForTimeout(400); // its opening animation ends
    await axe(name);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), opener,
      `${name}: the focus comes back to ${opener}`);
  }

  // The player's own info, from the header.
  await page.getByRole("button", { name: /^Guest/ }).click();
  const info = page.getByRole("dialog", { name: "Player" });
  await info.waitFor();
  assert.match(await info.textContent(), /Games played: \d+[\s\S]*Win rate: \d+%/);
  await axe("player info");
  assert.deepEqual(axe.found, []);
});

test("Switch user asks, then the menu comes back as a new player", async () => {
  const page = await game.open(await game.context(DESKTOP));
  const before = (await page.getByRole("button", { name: /^Guest/ }).textContent()).trim();
  await button(page, "Settings").click();
  await button(page, "Switch user").click();
  const ask = page.getByRole("dialog", { name: /^Switch to a new player/ });
  await ask.waitFor();
  await button(ask, "Switch").click();
  const header = page.getByRole("button", { name: /^Guest/ });
  await header.waitFor({ timeout: 30_000 });
  await page.waitForFunction((old) => {
    const shown = [...document.querySelectorAll("button")].find((b) => b.checkVisibility() && /^Guest/.test(b.textContent.trim()));
    return shown && shown.textContent.trim() !== old;
  }, before, { timeout: 30_000 });
});

test("Rate now opens the store page in a new tab; Quit leaves a page that says the game has closed", async () => {
  const context = await game.context(DESKTOP);
  const page = await game.open(context);
  await context.route(/play\.google\.com/, (route) => route.fulfill({ contentType: "text/html", body: "store" }));
  await button(page, "Rate us").click();
  const [store] = await Promise.all([context.waitForEvent("page"), button(page, "Rate now").click()]);
  await store.waitForLoadState();
  assert.match(store.url(), /^https:\/\/play\.google\.com\//);
  await store.close();

  await button(page, "Quit").click();
  await button(page.getByRole("dialog", { name: "Quit Parvanta?" }), "Quit").click();
  await page.getByRole("heading", { name: "The game has closed" }).waitFor();
  assert.equal(await page.getByRole("dialog").count(), 0, "no window is left over the page");
  const axe = axeAudit(page);
  await axe("closed");
  assert.deepEqual(axe.found, []);
  await button(page, "Start again").click();
  await button(page, "Play Offline").waitFor({ timeout: 30_000 });
});

test("join by code: a labelled number field, Join at six digits, a wrong code told over the setup screen", async () => {
  const page = await game.open(await game.context(PHONE));
  const axe = axeAudit(page);
  await button(page, "Private Room").click();
  await button(page, "Join by code").click();
  const dialog = page.getByRole("dialog", { name: "Join by code" });
  await dialog.waitFor();
  const field = page.getByLabel("Room code, six digits");
  assert.equal(await field.getAttribute("inputmode"), "numeric");
  await field.pressSequentially("12a34");
  await page.waitForTimeout(200);
  assert.equal(await field.inputValue(), "1234", "only digits are taken");
  assert.ok(await button(dialog, "Join").isDisabled());
  await axe("join by code");
  await field.pressSequentially("567");
  await page.waitForTimeout(200);
  assert.equal(await field.inputValue(), "123456", "six digits at most");
  await button(dialog, "Join").click();
  const failed = page.getByRole("dialog", { name: "Could not join the room" });
  await failed.waitFor({ timeout: 20_000 });
  await axe("wrong code");
  await button(failed, "OK").click();
  await button(page, "Join by code").waitFor();
  const waiting = await page.getByText("Waiting for other players").evaluateAll((nodes) => nodes.some((n) => n.checkVisibility()));
  assert.equal(waiting, false, "no lobby is left waiting");
  // Escape with no window open leaves the setup screen, as its Close does.
  await page.keyboard.press("Escape");
  await button(page, "Play Offline").waitFor();
  assert.equal(await page.getByRole("dialog").count(), 0, "no quit window over the menu");
  assert.deepEqual(axe.found, []);
});
