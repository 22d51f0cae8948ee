// The server goes away while the player is in the menu: the kept window
// says the server cannot be reached, the online buttons say why they do
// nothing, the page asks again at growing intervals instead of hammering
// the address, at once when the network comes back, and the window goes
// when the server is back on the same address. In a match: one against the
// computer plays on to its end, an online one ends in the menu, which says
// so; either way the menu comes back to online play with the server.
// axe-core checks every screen on the way.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import {
  closeLeavingVideo, MATCH_SPEED, named, playToResults, startFromSetup, startOfflineMatch, tap, textOf, waitGone,
  waitShown,
} from "./support/player.js";
import { Server } from "./support/server.js";
import { useGame } from "./support/suite.js";

const game = useGame("watchdog");
// Over this window a stopped server used to be asked some 60 times; with
// waits of 1, 2, 4, 8 s (each in its upper half) it is asked 5 or 6 times.
const WATCH_MS = 20_000;
const MAX_ATTEMPTS_IN_WATCH = 8;

// The times of the page's failed connections to /ws: the browser reports
// each refused one on the console.
function countAttempts(page) {
  const times = [];
  page.on("console", (message) => {
    if (/WebSocket connection to '.*\/ws' failed/.test(message.text())) times.push(Date.now());
  });
  return times;
}

test("the server stopping while the player is in the menu is told, retried with growing waits, and forgotten once it is back", async () => {
  const context = await game.context(DESKTOP);
  const page = await game.open(context);
  const axe = axeAudit(page);
  assert.equal(await named(page, "ReconnectingWindow").count(), 0, "connected: nothing to say");
  const attempts = countAttempts(page);

  const { port } = game.server;
  await game.server.stop();
  await waitShown(page, "ReconnectingWindow");
  assert.equal(await named(page, "PlayOfflineButton").count(), 1, "the menu stays usable");
  const stoppedAt = Date.now();
  await page.waitForTimeout(WATCH_MS);

  const inWatch = attempts.filter((t) => t >= stoppedAt);
  assert.ok(inWatch.length >= 2, `the page keeps trying (${inWatch.length} attempts)`);
  assert.ok(inWatch.length <= MAX_ATTEMPTS_IN_WATCH, `${inWatch.length} attempts in ${WATCH_MS / 1000} s: the server is hammered`);
  const gaps = inWatch.slice(1).map((t, i) => t - inWatch[i]);
  assert.ok(gaps.at(-1) >= 2 * Math.min(...gaps), `the waits grow: ${gaps.join(", ")} ms`);

  assert.match(await textOf(page, "ReconnectingWindow"), /game server cannot be reached.*Trying again in \d+ s/s);
  assert.equal(await textOf(page, "noInternet"), "Game server unreachable");
  await axe("menu, the server gone");
  await tap(page, "onlineBtnImg");
  await waitShown(page, "noInternetPopUp");
  assert.match(await textOf(page, "noInternetPopUp"), /game server cannot be reached/);
  await axe("why online play is unavailable");
  await tap(page, "NoInternetOkButton");

  // No network: no attempts; the network back: one at once.
  await context.setOffline(true);
  await page.waitForTimeout(1500);
  const offlineSince = Date.now();
  await page.waitForTimeout(3000);
  assert.equal(attempts.filter((t) => t >= offlineSince).length, 0, "no attempts without a network");
  const onlineAt = Date.now();
  await context.setOffline(false);
  await page.waitForTimeout(1000);
  assert.ok(attempts.some((t) => t >= onlineAt), "the network back: an attempt at once");

  game.server = await Server.start("watchdog-again", { port });
  await waitGone(page, "ReconnectingWindow", 60_000);
  await waitGone(page, "noInternet");
  assert.deepEqual(axe.found, []);
});

// The server back on `port`: the menu finds it again and offers online play.
async function serverReturns(page, port, label) {
  game.server = await Server.start(label, { port });
  await waitGone(page, "ReconnectingWindow", 60_000);
  await waitGone(page, "noInternet", 60_000);
  await tap(page, "onlineBtnImg");
  await waitShown(page, "WindowPlayerNum");
}

test("a match against the computer plays on to its end with the server gone, and the menu after it finds the server again", async () => {
  const page = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  await startOfflineMatch(page);
  const { port } = game.server;
  await game.server.stop();
  await page.waitForTimeout(2000);
  assert.equal(await named(page, "Board").count(), 1, "the match is still there");
  await playToResults(page);
  assert.equal(await page.getByRole("dialog", { name: "Connection lost" }).count(), 0, "nothing was lost");
  await axe("results, the server gone");
  await tap(page, "FinishLeaveButton");
  await closeLeavingVideo(page);
  await waitShown(page, "PlayOfflineButton");
  await waitShown(page, "noInternet");
  assert.equal(await textOf(page, "noInternet"), "Game server unreachable");
  await axe("menu after the match, the server gone");
  await serverReturns(page, port, "watchdog-after-computer");
  assert.deepEqual(axe.found, []);
});

test("an online match that loses the server ends in the menu, which says so and finds the server again", async () => {
  const page = await game.open(await game.context(DESKTOP), { speed: MATCH_SPEED });
  const axe = axeAudit(page);
  await tap(page, "onlineBtnImg");
  await tap(page, "TwoPlayerMenuButton");
  await startFromSetup(page);
  await waitShown(page, "Board", 30_000); // computer players fill the table
  const { port } = game.server;
  await game.server.stop();

  const lost = page.getByRole("dialog", { name: "Connection lost" });
  await lost.waitFor({ timeout: 20_000 });
  assert.match(await lost.textContent(), /lost and the match was abandoned/);
  await axe("the match lost");
  await lost.getByRole("button", { name: "OK", exact: true }).click();
  await waitShown(page, "PlayOfflineButton");
  assert.equal(await named(page, "Board").count(), 0, "the match is gone");
  assert.equal(await textOf(page, "noInternet"), "Game server unreachable");
  await waitShown(page, "ReconnectingWindow");
  await axe("menu after the lost match");
  await serverReturns(page, port, "watchdog-after-online");
  assert.deepEqual(axe.found, []);
});
