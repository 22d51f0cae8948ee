// The leaderboard as players meet it: two players with different coins
// (one watched a rewarded video) open the menu's Leaderboard and each sees
// both ranked by coins, with his own rank under the list; axe checks the
// window, which is laid out on a phone either way up and on a desktop.
// Sharing a private room's code where the browser has no Web Share puts
// the exact invitation in the clipboard and says so.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE, PHONE_LANDSCAPE } from "./support/browser.js";
import { layoutFaults } from "./support/layout.js";
import { MATCH_SPEED, coins, joinPrivateRoom, named, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("leaderboard");
const MIN_TOUCH_TARGET_PX = 44;
// The builds' configured store identifiers (src/player/static_strings.cpp).
const ANDROID = "https://play.google.com/store/apps/details?id=com.parvanta.ludo";
const IOS = "https://itunes.apple.com/app/id1000000000";

const leaderboard = (page) => page.getByRole("dialog", { name: "Leaderboard" });

async function watchRewardedVideo(page) {
  const before = await coins(page);
  await tap(page, "FreeCoinsButton");
  const advert = page.getByRole("dialog", { name: /^Advertisement/ });
  const close = advert.getByRole("button", { name: "Close", exact: true });
  await close.waitFor({ timeout: 15_000 });
  await close.click();
  const reward = page.getByRole("dialog", { name: "You won coins!" });
  await reward.getByRole("button", { name: "OK" }).click();
  await reward.waitFor({ state: "hidden" });
  await page.waitForFunction((want) => Number(document.querySelector('[data-name="coinsText"]').textContent.replace(/\D/g, "")) === want,
    before + 250);
}

// The rows the window lists, as "rank nick coins", once it has an answer
// holding every row of `expected` ("nick coins"). A report is ranked once the server has
// stored it (within 3 s), and the server answers a few leaderboards in each
// 10 s: the window is opened again, 3 s apart, until they are.
async function rankedRows(page, expected) {
  for (let attempt = 0; attempt < 20; ++attempt) {
    await tap(page, "LeaderboardButton");
    const window = leaderboard(page);
    await window.waitFor();
    await page.waitForFunction(() => {
      const status = document.querySelector('[data-name="LeaderboardStatus"]');
      return status.hidden || !/Loading/.test(status.textContent);
    }, null, { timeout: 15_000 });
    const rows = await window.getByRole("listitem").evaluateAll((items) =>
      items.filter((item) => !item.hidden).map((item) => item.innerText.replace(/\s+/g, " ").trim()));
    const own = (await named(page, "LeaderboardOwnRank").innerText()).trim();
    if (expected.every((want) => rows.some((row) => row.endsWith(want)))) return { rows, own };
    await window.getByRole("button", { name: "Close" }).click();
    await window.waitFor({ state: "hidden" });
    await page.waitForTimeout(3000);
  }
  throw new Error(`the leaderboard never listed ${expected.join(", ")}`);
}

const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, " ");

test("two players with different coins see each other ranked, each with his own rank", async () => {
  const rich = await game.open(await game.context(DESKTOP), { speed: MATCH_SPEED });
  const other = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const axe = axeAudit(rich);
  await watchRewardedVideo(rich);
  const richName = await textOf(rich, "playerName");
  const otherName = await textOf(other, "playerName");
  const richCoins = await coins(rich);
  const otherCoins = await coins(other);
  assert.ok(richCoins > otherCoins);

  for (const [page, mine, myCoins] of [[rich, richName, richCoins], [other, otherName, otherCoins]]) {
    const { rows, own } = await rankedRows(page, [`${richName} ${grouped(richCoins)}`, `${otherName} ${grouped(otherCoins)}`]);
    const richRow = rows.findIndex((row) => row.includes(richName));
    const otherRow = rows.findIndex((row) => row.includes(otherName));
    assert.ok(richRow < otherRow, `more coins first: ${rows.join(" | ")}`);
    const myRank = rows[mine === richName ? richRow : otherRow].match(/^#?(\d+)/)[1];
    assert.equal(own, `Your rank: ${myRank} \u00b7 ${grouped(myCoins)} coins`);
  }
  await axe("leaderboard");
  // The keyboard closes it as the other windows.
  await rich.keyboard.press("Escape");
  await leaderboard(rich).waitFor({ state: "hidden" });
  assert.deepEqual(axe.found, []);
});

test("sharing a private room's code without Web Share copies the exact invitation", async () => {
  const context = await game.context(DESKTOP);
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: game.server.url });
  await context.addInitScript(() => {
    delete Navigator.prototype.share;
    delete Navigator.prototype.canShare;
  });
  const host = await game.open(context);
  const guest = await game.open(await game.context(PHONE));
  const code = await joinPrivateRoom(host, guest);
  await tap(host, "ShareButton");
  await host.getByRole("status").filter({ hasText: "Copied: paste it to a friend" }).waitFor();
  const copied = await host.evaluate(() => navigator.clipboard.readText());
  assert.equal(
    copied,
    `Hey friend! Come join my game in Parvanta! My Friend Circle Code is:\n${code}\n\nDownload Parvanta from\n` +
      `Android: ${ANDROID}\n\nIOS: ${IOS}\n\nStart game and go to Private Room mode and enter the code\n` +
      "Play the Best Ludo Game of 2020!",
  );
});

test("the leaderboard window is laid out upright, sideways and on a desktop", async () => {
  const faults = [];
  for (const [device, options] of [["phone", PHONE], ["landscape phone", PHONE_LANDSCAPE], ["desktop", DESKTOP]]) {
    const page = await game.open(await game.context(options));
    await rankedRows(page, [`${await textOf(page, "playerName")} ${grouped(await coins(page))}`]);
    await page.waitForTimeout(600); // the opening animation ends
    const found = await layoutFaults(page, { minTarget: MIN_TOUCH_TARGET_PX });
    assert.ok(found.seen > 0, `${device}: nothing to see`);
    faults.push(...found.faults.map((fault) => `${device}: ${fault}`));
  }
  assert.deepEqual(faults, []);
});
