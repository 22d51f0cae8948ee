// The game starts with no network at all: after one visit online, the
// service worker's cache brings the menu up with the network cut and the
// server gone, and a match against the computer starts from there.
// axe-core checks every screen on the way.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { PHONE } from "./support/browser.js";
import { named, startOfflineMatch, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("offline-start");

test("after one visit online the menu comes up from the offline cache and an offline match starts", async () => {
  const context = await game.context(PHONE);
  const page = await game.open(context);
  const axe = axeAudit(page);
  await axe("menu online");
  // The worker has cached the whole client once it controls the page.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
  });
  assert.equal(await named(page, "noInternet").count(), 0, "online, the no-internet sign is not shown");

  await game.server.stop();
  await context.setOffline(true);
  await page.reload();
  await waitShown(page, "PlayOfflineButton", 30_000);
  await waitShown(page, "noInternet");
  assert.equal(await named(page, "onlineBtnImg").count(), 1, "the online button is still there, greyed");

  await startOfflineMatch(page, { axe }); // the menu without a network first
  await page.locator('[data-name="GameScene"] button[data-name="Dice0"]:not([disabled])').waitFor({ timeout: 30_000 });
  await axe("match, the die to roll");
  assert.deepEqual(axe.found, []);
});
