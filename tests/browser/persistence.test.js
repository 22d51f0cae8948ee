// The player's record outlives the page: a tab closed the moment the
// results show still has paid the prize (a new tab of the same browser
// profile shows the balance), and a reload keeps the balance and the
// statistics; a tab that may not save says so. axe-core checks every
// screen on the way.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { PHONE } from "./support/browser.js";
import { MATCH_SPEED, coins, playToResults, results, startOfflineMatch, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("persistence");

async function statistics(page, axe) {
  await tap(page, "PlayerInfoButton");
  await waitShown(page, "PlayerInfoText");
  await axe("player info");
  const text = await textOf(page, "PlayerInfoText");
  await tap(page, "WindowPlayerInfoCloseButton");
  return text.split("\n").slice(1).join("\n"); // the lines after the name
}

test("a tab closed right after a match keeps the prize, and a reload keeps coins and statistics", async () => {
  const profile = await game.profile(PHONE);
  const first = await game.open(profile, { speed: MATCH_SPEED });
  const firstAxe = axeAudit(first);
  const before = await coins(first);
  const statsBefore = await statistics(first, firstAxe);

  const fee = await startOfflineMatch(first, { axe: firstAxe });
  await playToResults(first);
  await firstAxe("results");
  const { won } = await results(first);
  await first.close(); // no leave button, no goodbye: the tab is gone

  const second = game.track(await profile.newPage());
  const secondAxe = axeAudit(second);
  await second.goto(game.url());
  await waitShown(second, "PlayOfflineButton");
  await secondAxe("menu of the next tab");
  const after = await coins(second);
  assert.equal(after, before - fee + (won ? 2 * fee : 0), `the fee and ${won ? "the prize" : "no prize"} are in the record`);
  const statsAfter = await statistics(second, secondAxe);
  assert.notEqual(statsAfter, statsBefore, "the match counts in the statistics");
  assert.match(statsAfter, /Games played: \d+/);

  await second.reload();
  await waitShown(second, "PlayOfflineButton");
  assert.equal(await coins(second), after, "a reload keeps the coins");
  assert.equal(await statistics(second, secondAxe), statsAfter, "a reload keeps the statistics");
  assert.deepEqual([...firstAxe.found, ...secondAxe.found], []);
});

// The secret that binds the player's user id on the server is made once and
// kept in the browser's storage with the preferences, so a reload (or the
// next visit) still proves the same id.
async function identitySecret(page) {
  for (let tries = 0; tries < 100; ++tries) {
    const secret = await page.evaluate(() => {
      for (let i = 0; i < localStorage.length; ++i) {
        // Only the data folder's files are base64; other keys (the reminders'
        // schedule) hold JSON.
        const key = localStorage.key(i);
        if (!key.startsWith("parvanta:file:")) continue;
        const text = atob(localStorage.getItem(key) ?? "");
        const found = /identity_secret\t([0-9a-f]+)/.exec(text);
        if (found) return found[1];
      }
      return null;
    });
    if (secret) return secret;
    await page.waitForTimeout(100);
  }
  return null;
}

test("the identity secret is made once and a reload keeps it", async () => {
  const profile = await game.profile(PHONE);
  const page = await game.open(profile, {});
  const axe = axeAudit(page);
  const secret = await identitySecret(page);
  assert.match(secret ?? "", /^[0-9a-f]{32,}$/, "a secret of system entropy, in hex");
  await page.reload();
  await waitShown(page, "PlayOfflineButton");
  await axe("menu after a reload");
  assert.equal(await identitySecret(page), secret, "the same secret after a reload");
  assert.deepEqual(axe.found, []);
});

// The text of every notice bar the page shows.
function shownNotices(page) {
  return page
    .locator(".notice")
    .evaluateAll((bars) => bars.filter((bar) => getComputedStyle(bar).display !== "none").map((bar) => bar.textContent));
}

// A second tab of the same profile may not write. The game says that its
// progress cannot be saved when its first save is refused; the page shows
// one bar for it, its own words for this case, and the writing tab none.
test("a second tab says once that its progress is not saved", async () => {
  const profile = await game.profile(PHONE);
  const first = await game.open(profile, {});
  const second = await game.open(profile, {});
  for (let tries = 0; tries < 100 && !second.log.some((line) => line.includes("Your progress cannot be saved")); ++tries)
    await second.waitForTimeout(100);
  assert.ok(second.log.some((line) => line.includes("Your progress cannot be saved")), "the game said it");
  assert.deepEqual(await shownNotices(second), ["Parvanta is open in another tab: progress made here is not saved."]);
  assert.deepEqual(await shownNotices(first), []);
  const axe = axeAudit(second);
  await axe("the notice that progress is not saved");
  assert.deepEqual(axe.found, []);
});
