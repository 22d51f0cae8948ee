// A whole match against the computer as a screen reader user plays it, by
// the accessible names and roles alone (no CSS selector, no coordinates),
// and as a keyboard player plays it, by keys alone. axe-core checks every
// screen on the way.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import { MATCH_SPEED } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("accessibility");
const MATCH_TIMEOUT_MS = 600_000;
const CAN_MOVE = /, can move$/;

const button = (scope, name) => scope.getByRole("button", { name, exact: true });

// Everything the status line says from now on, as a screen reader hears it.
async function listen(page) {
  await page.getByRole("status").evaluate((line) => {
    window.heardLines = [line.textContent];
    new MutationObserver(() => window.heardLines.push(line.textContent))
      .observe(line, { subtree: true, childList: true, characterData: true });
  });
  return () => page.evaluate(() => window.heardLines);
}

// The match's windows: each a dialog that axe passes; Escape closes the
// one on top only (over the rules it does not pause as well), and with
// none open it pauses.
async function matchWindows(page, axe) {
  const windows = [
    ["Rules", "Rules: Quick", null],
    ["Player info: You", "Player", "Close"],
    ["Leave", "Leave the match?", "Stay"],
  ];
  for (const [opener, name, close] of windows) {
    await button(page, opener).click();
    const dialog = page.getByRole("dialog", { name });
    await dialog.waitFor();
    await axe(name);
    if (close) await button(dialog, close).click();
    else await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
    assert.equal(await page.getByRole("dialog").count(), 0, `${name}: nothing else opened`);
  }
  await page.keyboard.press("Escape");
  const paused = page.getByRole("dialog", { name: "Paused" });
  await paused.waitFor();
  await axe("paused");
  await button(paused, "Resume").click();
  await paused.waitFor({ state: "hidden" });
}

test("a screen reader user plays a whole match against the computer by names and roles", async () => {
  const page = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  await axe("menu");

  await button(page, "Play Offline").click();
  const sizes = page.getByRole("dialog", { name: "Play against the computer" });
  await sizes.waitFor();
  await axe("table size window");
  await button(sizes, "2 Players").click();
  await page.getByRole("switch", { name: "Quick" }).click();
  await axe("setup screen");
  await button(page, "Play").click();

  const die = button(page, "Roll the dice");
  await die.waitFor({ timeout: 30_000 });
  const heard = await listen(page);
  await axe("match");
  await matchWindows(page, axe);

  const results = page.getByRole("dialog", { name: "Results" });
  const movable = page.getByRole("button", { name: CAN_MOVE });
  let moves = 0;
  for (const deadline = Date.now() + MATCH_TIMEOUT_MS; !(await results.isVisible()); ) {
    assert.ok(Date.now() < deadline, `no results after ${moves} moves`);
    // A screen reader's activation is a click on the element itself.
    const next = (await die.count()) ? die : movable.first();
    if (!(await next.count())) {
      await page.waitForTimeout(20);
      continue;
    }
    await next.dispatchEvent("click").catch(() => {}); // it may have stopped taking a move meanwhile
    ++moves;
  }
  await axe("results");
  assert.match(await results.textContent(), /You (won|lost|finished)/, "the results say how this player did");
  const lines = await heard();
  for (const said of [/^Your turn/, /^You rolled \d$/, /^Computer\d \(\w+\) rolled \d$/, /^You (won|lost|finished).*1st: /])
    assert.ok(lines.some((line) => said.test(line)), `the status line said ${said}: ${lines.slice(-8).join(" | ")}`);
  await button(results, "Leave").click();
  await button(page, "Play Offline").waitFor();
  assert.deepEqual(axe.found, []);
});

// The accessible name of the focused element, as a screen reader reads it.
function focusedName(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (!focused || focused === document.body) return "";
    return (focused.getAttribute("aria-label") || focused.textContent || "").trim();
  });
}

async function tabTo(page, name, { limit = 80 } = {}) {
  for (let i = 0; i < limit; ++i) {
    if ((await focusedName(page)) === name) return;
    await page.keyboard.press("Tab");
  }
  assert.fail(`Tab never reached "${name}"`);
}

test("a keyboard player plays a whole match against the computer with keys alone", async () => {
  const page = await game.open(await game.context(DESKTOP), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  await tabTo(page, "Play Offline");
  await page.keyboard.press("Enter");
  await page.getByRole("dialog", { name: "Play against the computer" }).waitFor();
  assert.equal(await focusedName(page), "2 Players", "the window takes the focus");
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "Play against the computer" }).waitFor({ state: "hidden" });
  assert.equal(await focusedName(page), "Play Offline", "closing gives the focus back");

  await page.keyboard.press("Enter");
  await page.getByRole("dialog", { name: "Play against the computer" }).waitFor();
  await page.keyboard.press("Enter");
  await tabTo(page, "Quick");
  await page.keyboard.press("Enter");
  await tabTo(page, "Play");
  await page.keyboard.press("Enter");

  // The turn sends the focus to the die, the roll to the first movable pawn;
  // Tab walks on to the others when that one is not wanted.
  const results = page.getByRole("dialog", { name: "Results" });
  let keys = 0;
  let idleSince = Date.now();
  for (const deadline = Date.now() + MATCH_TIMEOUT_MS; !(await results.isVisible()); ) {
    assert.ok(Date.now() < deadline, `no results after ${keys} key presses`);
    const name = await focusedName(page);
    if (name === "Roll the dice" || CAN_MOVE.test(name)) {
      await page.keyboard.press("Enter");
      ++keys;
      idleSince = Date.now();
    } else if (Date.now() - idleSince > 3000) {
      await page.keyboard.press("Tab");
      idleSince = Date.now();
    } else {
      await page.waitForTimeout(20);
    }
  }
  assert.ok(keys > 0, "the match took our keys");
  await axe("results");
  await tabTo(page, "Leave");
  await page.keyboard.press("Enter");
  await button(page, "Play Offline").waitFor();
  assert.deepEqual(axe.found, []);
});
