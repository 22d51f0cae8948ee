// The house ads as a player meets them: the menu's Free coins plays a
// rewarded video over the page, a modal dialog with a countdown; watched to
// its end and closed it pays 250 coins, closed early (its button, Escape or
// the back gesture) it pays nothing; axe-core finds nothing on it. A match
// shows a house banner clear of the board and of every control, upright
// and sideways, and leaving the match plays the video over the menu;
// neither for a player who removed ads, who can still watch for coins.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { PHONE, PHONE_LANDSCAPE } from "./support/browser.js";
import { MATCH_SPEED, coins, named, startOfflineMatch, tap, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("ads");
const REWARD = 250;

const advert = (page) => page.getByRole("dialog", { name: /^Advertisement/ });
const focusedText = (page) => page.evaluate(() => document.activeElement?.textContent?.trim() ?? "");

async function openRewardedVideo(page) {
  await tap(page, "FreeCoinsButton");
  const dialog = advert(page);
  await dialog.waitFor();
  assert.equal(await dialog.getAttribute("aria-modal"), "true");
  assert.ok(await dialog.evaluate((node) => node.contains(document.activeElement)), "the focus moves into the ad");
  return dialog;
}

test("a rewarded video closed early pays nothing, by its button, Escape or the back gesture", async () => {
  // At the real pace: 15 s of video, closed long before its end.
  const page = await game.open(await game.context(PHONE));
  const axe = axeAudit(page);
  const before = await coins(page);

  let dialog = await openRewardedVideo(page);
  assert.match(await dialog.textContent(), /Reward in 1\d s/, "a countdown is shown");
  await page.keyboard.press("Tab");
  assert.ok(await dialog.evaluate((node) => node.contains(document.activeElement)), "Tab stays inside");
  await axe("rewarded video");
  await dialog.getByRole("button", { name: "Close, no reward" }).tap();
  await dialog.waitFor({ state: "hidden" });
  assert.equal(await focusedText(page), "Free coins", "the focus comes back to Free coins");

  dialog = await openRewardedVideo(page);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "hidden" });
  assert.equal(await named(page, "windowAppQuit").count(), 0, "Escape closed the ad, not the game's quit window");

  // The phone's back gesture, likewise.
  dialog = await openRewardedVideo(page);
  await page.evaluate(() => history.back());
  await dialog.waitFor({ state: "hidden" });
  await page.waitForTimeout(300);
  assert.equal(await named(page, "windowAppQuit").count(), 0, "the back gesture closed the ad, not the game's quit window");

  await page.waitForTimeout(300);
  assert.equal(await named(page, "dialogCoinsReward").count(), 0, "no reward dialog");
  assert.equal(await coins(page), before, "nothing paid");
  assert.deepEqual(axe.found, []);
});

test("a rewarded video watched to its end pays 250 coins once", async () => {
  const page = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  const before = await coins(page);
  const dialog = await openRewardedVideo(page);
  const close = dialog.getByRole("button", { name: "Close", exact: true });
  await close.waitFor({ timeout: 15_000 });
  assert.match(await dialog.textContent(), /Reward earned/);
  await axe("rewarded video at its end");
  await close.tap();
  await dialog.waitFor({ state: "hidden" });
  const reward = page.getByRole("dialog", { name: "You won coins!" });
  await reward.waitFor();
  assert.equal((await named(page, "coinRewardCntText").innerText()).trim(), String(REWARD));
  await page.waitForFunction((want) => Number(document.querySelector('[data-name="coinsText"]').textContent.replace(/\D/g, "")) === want,
    before + REWARD);
  await reward.getByRole("button", { name: "OK" }).tap();
  await reward.waitFor({ state: "hidden" });
  await page.waitForTimeout(300);
  assert.equal(await coins(page), before + REWARD, "paid once");
  assert.deepEqual(axe.found, []);
});

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

for (const [device, options] of [
  ["phone", PHONE],
  ["landscape phone", PHONE_LANDSCAPE],
]) {
  test(`a match on a ${device} shows a house banner clear of the board, and leaving plays the video`, async () => {
    const page = await game.open(await game.context(options), { speed: MATCH_SPEED });
    const axe = axeAudit(page);
    await startOfflineMatch(page);
    await waitShown(page, "AdBanner");
    const banner = named(page, "AdBanner").first();
    assert.match((await banner.innerText()).trim(), /^Ad · /);
    const box = await banner.boundingBox();
    const viewport = page.viewportSize();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width && box.y + box.height <= viewport.height,
      `the banner is on screen: ${JSON.stringify(box)}`);
    const board = await named(page, "Board").first().boundingBox();
    assert.ok(!overlaps(box, board), `the banner is off the board: ${JSON.stringify({ box, board })}`);
    for (const other of await page.locator('[data-name="GameScene"] button, [data-name^="Player"].k-panel').locator("visible=true").all()) {
      const at = await other.boundingBox();
      if (at && at.width && !(await other.evaluate((node) => node.closest('[data-name="Pawns"]'))))
        assert.ok(!overlaps(box, at), `the banner covers ${await other.getAttribute("data-name")}`);
    }
    await axe("match with its banner");

    await tap(page, "LeaveButton");
    await tap(page, "LeaveConfirmButton");
    const dialog = advert(page);
    await dialog.waitFor();
    await waitShown(page, "PlayOfflineButton");
    await axe("the video over the menu");
    // Six seconds at ten times the pace: it may be over already.
    await dialog.getByRole("button", { name: /^(Skip ad|Close)$/ }).tap();
    await dialog.waitFor({ state: "hidden" });
    await tap(page, "PlayOfflineButton");
    await waitShown(page, "WindowGameSelect");
    assert.deepEqual(axe.found, []);
  });
}

test("a player who removed ads sees no banner and no video on leaving, and can still watch for coins", async () => {
  const context = await game.context(PHONE);
  // The preference the store's remove-ads product sets, there before the
  // first start.
  await context.addInitScript(() => {
    const key = "parvanta:file:prefs.txt";
    if (!localStorage.getItem(key)) localStorage.setItem(key, btoa("i\tADFree\t1\n"));
  });
  const page = await game.open(context, { speed: MATCH_SPEED });
  await startOfflineMatch(page);
  await waitShown(page, "Dice0");
  assert.equal(await named(page, "AdBanner").count(), 0, "no banner");
  await tap(page, "LeaveButton");
  await tap(page, "LeaveConfirmButton");
  await waitShown(page, "PlayOfflineButton");
  await page.waitForTimeout(500);
  assert.equal(await advert(page).count(), 0, "no video on leaving");

  const dialog = await openRewardedVideo(page);
  await dialog.getByRole("button", { name: "Close, no reward" }).tap();
  await dialog.waitFor({ state: "hidden" });
});
