// The screens a player goes through, on a phone held upright (390 x 844,
// touch, 3x) and sideways (844 x 390), and on a desktop (1280 x 800): the
// menu, the setup screen and its join-by-code window, the lobby of a
// private room, the match, a seat's player info and the results window. On each, no two visible buttons or texts overlap, none is
// off screen, every button and every pawn is a target of at least 44 CSS px
// each way, and the board uses the screen: the full width upright, most of
// the height sideways and on a desktop, with the seats beside it; and
// axe-core finds nothing on any of them. Screenshots of every screen are
// kept as artifacts.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { artifactName, artifactsDir } from "./support/artifacts.js";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE, PHONE_LANDSCAPE } from "./support/browser.js";
import { layoutFaults } from "./support/layout.js";
import { MATCH_SPEED, playToResults, startFromSetup, startOfflineMatch, tap, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("layout");
const MIN_TOUCH_TARGET_PX = 44;

// The least share of the screen's width (upright) or height (sideways) the
// board takes.
const BOARD_SHARE = 0.9;
const BOARD_SHARE_DESKTOP = 0.75;

for (const [device, options, boardShare] of [
  ["phone", PHONE, BOARD_SHARE],
  ["landscape phone", PHONE_LANDSCAPE, BOARD_SHARE],
  ["desktop", DESKTOP, BOARD_SHARE_DESKTOP],
]) {
  test(`every screen of a player's journey is laid out on the ${device}`, async () => {
    const page = await game.open(await game.context(options), { speed: MATCH_SPEED });
    const faults = [];
    const axe = axeAudit(page);
    const check = async (screen) => {
      await page.waitForTimeout(600); // window animations end
      await page.screenshot({ path: path.join(artifactsDir(), `${artifactName(`layout ${device} ${screen}`)}.png`) });
      const found = await layoutFaults(page, { minTarget: MIN_TOUCH_TARGET_PX });
      assert.ok(found.seen > 0, `${screen}: nothing to see`);
      faults.push(...found.faults.map((fault) => `${screen}: ${fault}`));
      await axe(screen);
    };

    await check("menu");
    await tap(page, "privateBtnImg");
    await waitShown(page, "SetupTitlePrivate");
    await check("setup screen");
    await page.getByRole("button", { name: "Join by code" }).click();
    const joinByCode = page.getByRole("dialog", { name: "Join by code" });
    await joinByCode.waitFor();
    await check("join by code");
    await page.keyboard.press("Escape");
    await joinByCode.waitFor({ state: "hidden" });
    await startFromSetup(page);
    await waitShown(page, "RoomIDText");
    await page.waitForFunction(() => /^\d{6}$/.test(document.querySelector('[data-name="RoomIDText"]').textContent.trim()));
    await check("lobby");
    await tap(page, "CancelButton");
    await tap(page, "SetupCloseButton"); // cancel goes back to the setup screen

    await startOfflineMatch(page);
    await waitShown(page, "Dice0");
    await check("match");
    const { width, height } = options.viewport;
    const board = await page.locator('[data-name="Board"]').boundingBox();
    const side = width <= height ? width : height;
    assert.ok(board.height >= boardShare * side, `the board is ${Math.round(board.height)} px of the screen's ${side}`);
    if (width > height) {
      const seat = await page.locator('[data-name="Player0"]').boundingBox();
      assert.ok(seat.x + seat.width <= board.x || seat.x >= board.x + board.width, "the seats stand beside the board");
    }
    await page.getByRole("button", { name: "Player info: You" }).click();
    const playerInfo = page.getByRole("dialog", { name: "Player" });
    await playerInfo.waitFor();
    await check("player info");
    await playerInfo.getByRole("button", { name: "Close" }).click();
    await playerInfo.waitFor({ state: "hidden" });
    await playToResults(page);
    await check("results");
    assert.deepEqual(faults, []);
    assert.deepEqual(axe.found, []);
  });
}
