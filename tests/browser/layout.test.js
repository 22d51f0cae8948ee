// The screens a player goes through, on a phone (390 x 844, touch, 3x) and
// on a desktop (1280 x 800): the menu, the setup screen, the lobby of a
// private room, the match and the results window. On each, no two visible
// buttons or texts overlap and none is off screen; on the phone every
// button is at least 44 CSS px each way. Screenshots of every screen are
// kept as artifacts.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { artifactName, artifactsDir } from "./support/artifacts.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import { layoutFaults } from "./support/layout.js";
import { MATCH_SPEED, playToResults, startFromSetup, startOfflineMatch, tap, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("layout");
const MIN_TOUCH_TARGET_PX = 44;

for (const [device, options, minTarget] of [
  ["phone", PHONE, MIN_TOUCH_TARGET_PX],
  ["desktop", DESKTOP, 0],
]) {
  test(`every screen of a player's journey is laid out on the ${device}`, async () => {
    const page = await game.open(await game.context(options), { speed: MATCH_SPEED });
    const faults = [];
    const check = async (screen) => {
      await page.waitForTimeout(600); // window animations end
      await page.screenshot({ path: path.join(artifactsDir(), `${artifactName(`layout ${device} ${screen}`)}.png`) });
      const found = await layoutFaults(page, { minTarget });
      assert.ok(found.seen > 0, `${screen}: nothing to see`);
      faults.push(...found.faults.map((fault) => `${screen}: ${fault}`));
    };

    await check("menu");
    await tap(page, "privateBtnImg");
    await waitShown(page, "SetupTitlePrivate");
    await check("setup screen");
    await startFromSetup(page);
    await waitShown(page, "RoomIDText");
    await page.waitForFunction(() => /^\d{6}$/.test(document.querySelector('[data-name="RoomIDText"]').textContent.trim()));
    await check("lobby");
    await tap(page, "CancelButton");
    await tap(page, "SetupCloseButton"); // cancel goes back to the setup screen

    await startOfflineMatch(page);
    await waitShown(page, "Dice0");
    await check("match");
    await playToResults(page);
    await check("results");
    assert.deepEqual(faults, []);
  });
}
