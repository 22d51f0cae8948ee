// The profile as a player meets it: from the player info (every figure, the
// edit button) to the profile window, where a locked pro avatar only shakes
// the pack's buy button, the pack asks for diamonds the new player has not
// got, and a new name and a basic avatar are saved; then, in a private room
// on a second device, the opponent sees that name and avatar in the lobby
// and in the match, and the seat's player info in the match has no edit
// button. axe checks both windows on the way, and both are laid out on a
// phone either way up and on a desktop.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE, PHONE_LANDSCAPE } from "./support/browser.js";
import { layoutFaults } from "./support/layout.js";
import { joinPrivateRoom, MATCH_SPEED, named, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("profile");
const MIN_TOUCH_TARGET_PX = 44;

const NEW_NAME = "Asha Rao";
const CHOSEN_PICTURE = "avatar/basic/3";

const button = (scope, name) => scope.getByRole("button", { name, exact: true });
const avatar = (scope, name) => scope.getByRole("switch", { name, exact: true });

async function changeProfile(page, axe) {
  const oldName = await textOf(page, "playerName");
  await page.getByRole("button", { name: oldName }).click();
  const info = page.getByRole("dialog", { name: "Player" });
  await info.waitFor();
  for (const caption of ["Total earnings", "Coins", "Games played", "Games won", "Win rate", "Wins (2 players)", "Wins (4 players)"])
    assert.match(await info.innerText(), new RegExp(`${caption.replace(/[()]/g, "\\$&")}: \\d+%?`), caption);
  assert.match(await info.innerText(), /Win rate: 0%/, "a new player has won nothing");
  await page.waitForTimeout(600); // its opening animation ends
  await axe("player info");

  await button(info, "Edit profile").click();
  const profile = page.getByRole("dialog", { name: "Edit profile" });
  await profile.waitFor();
  await page.waitForTimeout(600);
  await axe("profile");
  const field = profile.getByRole("textbox", { name: "Your name" });
  assert.equal(await field.inputValue(), oldName, "the field starts with the name worn");
  assert.equal(await avatar(profile, "Basic avatar 1").getAttribute("aria-checked"), "true", "the avatar worn is the chosen one");

  // A locked pro avatar: the buy button shakes, the choice stays.
  const pack = profile.getByRole("button", { name: /^Unlock the pro avatars.*1000/ });
  await avatar(profile, "Pro avatar 3, locked").click();
  await page.waitForFunction(() => document.querySelector('[data-name="PackBuyButton"]').classList.contains("anim-play"));
  assert.equal(await avatar(profile, "Pro avatar 3, locked").getAttribute("aria-checked"), "false");
  assert.equal(await avatar(profile, "Basic avatar 1").getAttribute("aria-checked"), "true");

  // 500 diamonds do not buy a pack of 1000.
  await pack.click();
  const short = page.getByRole("dialog", { name: "Not enough diamonds" });
  await short.waitFor();
  await axe("no diamonds");
  await button(short, "OK").click();
  await short.waitFor({ state: "hidden" });
  assert.ok(await pack.isVisible(), "the pack is still for sale");

  // By keyboard: a basic avatar, a new name, Save.
  await avatar(profile, "Basic avatar 4").focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelector('[data-name="BasicAvatar3"]').getAttribute("aria-checked") === "true");
  assert.equal(await avatar(profile, "Basic avatar 1").getAttribute("aria-checked"), "false");
  await field.fill(NEW_NAME);
  await button(profile, "Save").click();
  await profile.waitFor({ state: "hidden" });
  await page.waitForFunction((name) => document.querySelector('[data-name="PlayerInfoName"]').textContent.trim() === name, NEW_NAME);
  await button(info, "Close").click();
  await info.waitFor({ state: "hidden" });
  await page.waitForFunction((name) => document.querySelector('[data-name="playerName"]').textContent.trim() === name, NEW_NAME);
  assert.equal(await named(page, "playerAvatar").getAttribute("data-img"), CHOSEN_PICTURE, "the header wears the new avatar");
}

test("a name and avatar changed are what the opponent sees in the next online match", async () => {
  const host = await game.open(await game.context(DESKTOP), { speed: MATCH_SPEED });
  const guest = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const hostAxe = axeAudit(host);
  const guestAxe = axeAudit(guest);
  await changeProfile(host, hostAxe);

  await joinPrivateRoom(host, guest);
  await waitShown(guest, "OppoAvatarImage0");
  assert.equal(await named(guest, "OppoAvatarImage0").getAttribute("data-img"), CHOSEN_PICTURE, "the lobby shows the new avatar");

  await host.locator('[data-name="StartButtonPrivate"]:not([disabled])').waitFor({ timeout: 20_000 });
  await tap(host, "StartButtonPrivate");
  await Promise.all([waitShown(host, "Board", 30_000), waitShown(guest, "Board", 30_000)]);

  // The host's seat on the guest's board: his new name and picture.
  const seat = guest.locator('[data-name^="Player"].k-panel').filter({ has: guest.locator('[data-name="Name"]', { hasText: NEW_NAME }) });
  await seat.first().waitFor();
  assert.equal(await seat.first().locator('[data-name="Avatar"]').getAttribute("data-img"), CHOSEN_PICTURE);
  await button(guest, `Player info: ${NEW_NAME}`).click();
  const info = guest.getByRole("dialog", { name: "Player" });
  await info.waitFor();
  assert.equal((await named(guest, "PlayerInfoName").innerText()).trim(), NEW_NAME);
  assert.equal(await named(guest, "PlayerInfoAvatar").getAttribute("data-img"), CHOSEN_PICTURE);
  assert.match(await info.innerText(), /Games played: \d+[\s\S]*Win rate: \d+%/);
  assert.equal(await button(info, "Edit profile").count(), 0, "nobody edits another player's profile");
  await guest.waitForTimeout(600);
  await guestAxe("a seat's player info");
  await button(info, "Close").click();
  await info.waitFor({ state: "hidden" });
  assert.deepEqual([...hostAxe.found, ...guestAxe.found], []);
});

test("the player info and the profile window are laid out upright, sideways and on a desktop", async () => {
  const faults = [];
  for (const [device, options] of [["phone", PHONE], ["landscape phone", PHONE_LANDSCAPE], ["desktop", DESKTOP]]) {
    const page = await game.open(await game.context(options));
    const check = async (screen) => {
      await page.waitForTimeout(600); // the opening animation ends
      const found = await layoutFaults(page, { minTarget: MIN_TOUCH_TARGET_PX });
      assert.ok(found.seen > 0, `${device} ${screen}: nothing to see`);
      faults.push(...found.faults.map((fault) => `${device} ${screen}: ${fault}`));
    };
    await page.getByRole("button", { name: await textOf(page, "playerName") }).click();
    await page.getByRole("dialog", { name: "Player" }).waitFor();
    await check("player info");
    await button(page, "Edit profile").click();
    await page.getByRole("dialog", { name: "Edit profile" }).waitFor();
    await check("profile");
  }
  assert.deepEqual(faults, []);
});
