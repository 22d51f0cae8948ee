// The fortune wheel and the reminders as a player meets them: the free spin
// comes back four hours after the last (the page's clock is moved, the
// game is opened again), a free spin then a paid spin change the balances
// and start the countdown, a player at 0 coins spins his way back to a
// table, and a reminder that fell due while the page was closed is shown at
// the next start, once; the page asks to notify only when the player turns
// reminders on, and a broken stored schedule is dropped with a warning.
// axe-core finds nothing on the wheel's window.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { PHONE } from "./support/browser.js";
import { named, startFromSetup, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("wheel");
const HOUR = 3600_000;
// 09:00 in Kolkata, the zone of the profile below.
const START = Date.parse("2025-11-29T03:30:00Z");
const PROFILE = { ...PHONE, timezoneId: "Asia/Kolkata" };
const SPEED = 5; // the spin's 4 s take under one

// The game opened in a new tab of `context` with the page's clock at `time`.
async function openAt(context, time) {
  const page = game.track(await context.newPage());
  await page.clock.setSystemTime(time);
  await page.goto(game.url({ speed: SPEED }));
  await waitShown(page, "PlayOfflineButton", 30_000);
  return page;
}

const digits = async (page, name) => Number((await textOf(page, name)).replace(/\D/g, ""));

// Spins with the button shown and waits for the prize's popup: what it won,
// and in which currency.
async function spin(page, button) {
  await tap(page, button);
  const popup = page.getByRole("dialog", { name: /^You won (coins|diamonds)!$/ });
  await popup.waitFor({ timeout: 20_000 });
  const coins = (await popup.getAttribute("aria-label")) === "You won coins!";
  const won = await digits(page, coins ? "coinRewardCntText" : "diamondRewardCntText");
  await popup.getByRole("button", { name: "OK" }).click();
  await popup.waitFor({ state: "hidden" });
  return { coins, won };
}

// Sets the saved coins of a new player (10000) to 0 while no page of the
// profile plays: the record's text "10000" becomes "00000" in the stored
// file, which reads as 0.
async function emptyTheSavedCoins(page) {
  const patched = await page.evaluate(async () => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open("parvanta", 1);
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const store = () => db.transaction("files", "readwrite").objectStore("files");
    const bytes = new Uint8Array(await new Promise((resolve) => {
      const get = store().get("localData.save");
      get.onsuccess = () => resolve(get.result);
    }));
    const text = [5, ..."10000"].map((c) => (typeof c === "number" ? c : c.charCodeAt(0)));
    const at = bytes.findIndex((_, i) => text.every((b, j) => bytes[i + j] === b));
    if (at < 0) return false;
    bytes.fill("0".charCodeAt(0), at + 1, at + 6);
    localStorage.removeItem("parvanta:journal:localData.save");
    await new Promise((resolve) => {
      const put = store().put(bytes.buffer, "localData.save");
      put.onsuccess = resolve;
    });
    return true;
  });
  assert.ok(patched, "the saved record holds the new player's 10000 coins");
}

test("the free spin comes back after four hours; a free spin then a paid spin change the balances", async () => {
  const context = await game.profile(PROFILE);
  const first = await openAt(context, START);
  await waitShown(first, "timeToFreeTextHomePg");
  assert.match(await textOf(first, "timeToFreeTextHomePg"), /^Next Spin 0[34]:\d\d:\d\d$/, "a new player waits");
  await first.close();

  const page = await openAt(context, START + 5 * HOUR);
  await waitShown(page, "FreeTurnIndicatorHome");
  assert.equal(await textOf(page, "FreeTurnIndicatorHome"), "Free Spin Available");
  await page.getByRole("button", { name: /^Fortune wheel/ }).click();
  const wheel = page.getByRole("dialog", { name: "Fortune wheel" });
  await wheel.waitFor();
  const axe = axeAudit(page);
  await page.waitForTimeout(400); // its opening animation ends
  await axe("wheel, free spin ready");
  assert.equal(await textOf(page, "NextFreeTurnTimerText"), "Ready!");

  const coins = await digits(page, "WheelCoinsText");
  const free = await spin(page, "FreeTurnButton");
  assert.match(await textOf(page, "NextFreeTurnTimerText"), /^0[34]:\d\d:\d\d$/, "the countdown runs");
  const afterFree = await digits(page, "WheelCoinsText");
  assert.equal(afterFree, coins + (free.coins ? free.won : 0));

  await page.getByRole("button", { name: "Spin for 300 coins" }).waitFor();
  await axe("wheel, counting down");
  const paid = await spin(page, "PaidTurnButton");
  assert.equal(await digits(page, "WheelCoinsText"), afterFree - 300 + (paid.coins ? paid.won : 0));
  await wheel.getByRole("button", { name: "Close" }).click();
  await waitShown(page, "timeToFreeTextHomePg");
  assert.match(await textOf(page, "timeToFreeTextHomePg"), /^Next Spin 0[34]:\d\d:\d\d$/);
  assert.deepEqual(axe.found, []);
});

test("a player at 0 coins spins the free wheel and can afford a match again", async () => {
  const context = await game.profile(PROFILE);
  const first = await openAt(context, START);
  await emptyTheSavedCoins(first);
  await first.close();

  const page = await openAt(context, START + 5 * HOUR);
  assert.equal(await textOf(page, "coinsText"), "0");
  await page.getByRole("button", { name: /^Fortune wheel/ }).click();
  const { coins, won } = await spin(page, "FreeTurnButton");
  assert.ok(coins && won >= 300, `the way back pays coins enough for a table (won ${won})`);
  await page.getByRole("dialog", { name: "Fortune wheel" }).getByRole("button", { name: "Close" }).click();
  await tap(page, "PlayOfflineButton");
  await tap(page, "TwoPlayerComputerButton");
  await startFromSetup(page);
  await waitShown(page, "Board", 30_000);
});

test("a reminder that fell due while the page was closed is shown at the next start", async () => {
  const context = await game.profile(PROFILE);
  const first = await openAt(context, START); // schedules the come-back reminder for 07:00 tomorrow
  assert.equal(await named(first, "dialogReminder").count(), 0);
  await first.close();

  const page = await openAt(context, START + 24 * HOUR);
  const reminder = page.getByRole("dialog", { name: "Lets Get Back Playing!!" });
  await reminder.waitFor();
  assert.match(await reminder.textContent(), /Your Friends are waiting for you/);
  const axe = axeAudit(page);
  await axe("missed reminder");
  await reminder.getByRole("button", { name: "OK" }).click();
  await reminder.waitFor({ state: "hidden" });
  assert.deepEqual(axe.found, []);
  await page.close();

  const again = await openAt(context, START + 25 * HOUR);
  await again.waitForTimeout(500);
  assert.equal(await again.getByRole("dialog", { name: "Lets Get Back Playing!!" }).count(), 0, "shown once");
});

test("the page asks to notify when the player turns reminders on, never at launch", async () => {
  const context = await game.profile(PROFILE);
  await context.addInitScript(() => {
    window.permissionAsked = 0;
    Notification.requestPermission = () => {
      window.permissionAsked += 1;
      return Promise.resolve("default");
    };
  });
  const page = await openAt(context, START);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.permissionAsked), 0, "not at launch");
  await page.getByRole("button", { name: "Settings" }).click();
  const reminders = page.getByRole("switch", { name: /^Notifications/ });
  await reminders.click(); // off: the pending reminders go
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("parvanta:reminders")).length), 0);
  assert.equal(await page.evaluate(() => window.permissionAsked), 0);
  await reminders.click(); // on
  await page.waitForFunction(() => window.permissionAsked === 1);
  const scheduled = await page.evaluate(() => JSON.parse(localStorage.getItem("parvanta:reminders")));
  assert.deepEqual(scheduled.map((r) => r.title), ["Lets Get Back Playing!!", "Dont Miss Out!"],
    "switched on, the come-back reminder is back, and the free spin's of the running countdown");
  const freeSpinAt = scheduled[1].at * 1000;
  assert.ok(Math.abs(freeSpinAt - (START + 4 * HOUR)) < 60_000, "when the new player's first free spin is due");
});

test("a stored schedule that is not one is dropped with a warning and the game starts", async () => {
  const context = await game.profile(PROFILE);
  const first = await openAt(context, START);
  await first.evaluate(() => localStorage.setItem("parvanta:reminders", "{not json"));
  await first.close();
  const page = await openAt(context, START + 24 * HOUR);
  assert.ok(page.log.some((line) => line.includes("reminders: the stored schedule is unreadable")), page.log.join("\n"));
  assert.equal(await page.getByRole("dialog", { name: "Lets Get Back Playing!!" }).count(), 0);
});
