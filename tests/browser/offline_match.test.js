// A new player's first match: against the computer, from the menu through
// the whole match to the results window and back to a menu that shows the
// balance the match left. And a four-seat board as a player and axe-core
// meet it. axe-core checks every screen on the way.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import { MATCH_SPEED, coins, named, playToResults, results, startOfflineMatch, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("offline-match");

// Each results row's name against the colour its row is drawn in (axe-core
// cannot tell: the row's picture lies under the text): the contrast ratios.
function rowContrasts(page) {
  return page.evaluate(() => {
    // No --c: the element keeps the default colour, white.
    const luminance = (css) => {
      const [r, g, b] = (css || "rgb(255, 255, 255)").match(/[\d.]+/g).slice(0, 3).map((v) => Number(v) / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const rows = [...document.querySelectorAll('[data-name^="Row"]')].filter((row) => row.checkVisibility());
    return rows.map((row) => {
      const back = luminance(getComputedStyle(row.querySelector('[data-name="Background"]')).backgroundColor);
      const text = luminance(getComputedStyle(row.querySelector('[data-name="Name"]')).color);
      return { name: row.textContent.trim(), ratio: (Math.max(back, text) + 0.05) / (Math.min(back, text) + 0.05) };
    });
  });
}

test("a new player taps through a match against the computer to the results and back to the menu", async () => {
  const page = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  const before = await coins(page);
  assert.ok(before > 0, "a new player starts with coins");

  const fee = await startOfflineMatch(page, { axe });
  assert.equal(await textOf(page, "FirstPrizeText"), String(2 * fee), "two seats: the winner takes both fees");
  await waitShown(page, "Pawn0_0");
  assert.equal(await named(page, "LeaveButton").count(), 1);

  const taps = await playToResults(page);
  assert.ok(taps > 0, "the match needed our taps");
  await axe("results");
  for (const { name, ratio } of await rowContrasts(page)) assert.ok(ratio >= 4.5, `the row of ${name} reads at ${ratio.toFixed(2)}:1`);
  const { won, names } = await results(page);
  assert.equal(names.length, 2, `both seats are listed: ${names}`);
  assert.equal(names.filter((n) => n === "You").length, 1, `this player's row says "You": ${names}`);
  assert.equal(names[0] === "You", won, "the winner's layout is shown exactly when this player won");

  await tap(page, "FinishLeaveButton");
  await waitShown(page, "PlayOfflineButton");
  await axe("menu after the match");
  assert.equal(await coins(page), before - fee + (won ? 2 * fee : 0), "the fee is charged and the prize paid");
  assert.deepEqual(axe.found, []);
});

// What a player, the keyboard or a screen reader can still reach of the
// match outside its pause window: `what` (controls; or names and texts too)
// not inert. In the page, from its text.
const REACHABLE_BEHIND_PAUSE = `(what) => {
  const pause = document.querySelector('[role="dialog"][aria-label="Paused"]');
  return [...document.querySelectorAll('[data-name="GameScene"] :is(' + what + ')')]
    .filter((node) => node.checkVisibility() && !pause.contains(node) && !node.closest("[inert]"))
    .map((node) => node.closest("[data-name]").dataset.name);
}`;
const CONTROLS = "button:not([disabled]), input:not([disabled]), select:not([disabled])";
const ANYTHING_READ = `${CONTROLS}, [aria-label], .t`;

// The board becomes inert over a few frames (at once it would be one long
// frame on a phone): its live controls in the frame the window opens, the
// rest soon after; all of it is given back the moment the window closes.
test("behind the pause window the match turns inert, its controls at once, and comes back when it closes", async () => {
  const page = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  await startOfflineMatch(page, { seats: 4 });
  await waitShown(page, "Pawn0_0");
  const paused = page.getByRole("dialog", { name: "Paused" });
  await page.locator('[role="dialog"][aria-label="Paused"]').waitFor({ state: "attached" }); // hidden, the board made
  const atOpen = page.evaluate(([reachable, what]) => new Promise((resolve) => {
    const pause = document.querySelector('[role="dialog"][aria-label="Paused"]');
    // Right after the frame's records are applied, before any later frame.
    new MutationObserver(() => { if (!pause.hidden) resolve(new Function(`return (${reachable})`)()(what)); })
      .observe(pause, { attributes: true, attributeFilter: ["hidden"] });
  }), [REACHABLE_BEHIND_PAUSE, CONTROLS]);
  await page.keyboard.press("Escape");
  await paused.waitFor();
  assert.deepEqual(await atOpen, [], "no control behind the window takes a tap or Tab, even in its first frame");
  await page.waitForFunction(([reachable, what]) => new Function(`return (${reachable})`)()(what).length === 0,
    [REACHABLE_BEHIND_PAUSE, ANYTHING_READ], { timeout: 5000 });
  await page.keyboard.press("Escape");
  await paused.waitFor({ state: "hidden" });
  assert.equal(await page.locator('[data-name="GameScene"] [inert]').count(), 0, "everything is given back at once");
});

test("a four-seat board against the computer: sixteen named pawns, the die, and nothing axe-core finds", async () => {
  const page = await game.open(await game.context(DESKTOP), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  await startOfflineMatch(page, { seats: 4, axe });
  const pawns = page.getByRole("button", { name: /^\w+ pawn [1-4]\b/ });
  assert.equal(await pawns.count(), 16, "four seats of four pawns");
  const die = page.getByRole("button", { name: "Roll the dice", exact: true });
  await die.waitFor({ timeout: 30_000 });
  await die.click();
  // After a roll: the die says what it shows, pawns that may move say so.
  await die.waitFor({ state: "hidden" });
  await axe("board of 4 after a roll");
  await page.getByRole("button", { name: "Leave", exact: true }).click();
  const leave = page.getByRole("dialog", { name: "Leave the match?" });
  await leave.waitFor();
  await axe("leave the four-seat match");
  await leave.getByRole("button", { name: "Leave", exact: true }).click();
  await waitShown(page, "PlayOfflineButton");
  assert.deepEqual(axe.found, []);
});
