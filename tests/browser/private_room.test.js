// Two players on two devices (separate browser contexts) meet in a private
// room through parvanta-server: one creates it and reads the code off the
// lobby screen, the other types that code, and they play one match to the
// end. Both devices must show the same finishing order. axe-core checks
// every screen on the way.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { PHONE, DESKTOP } from "./support/browser.js";
import { MATCH_SPEED, coins, named, playToResults, results, roomCode, startFromSetup, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("private-room");

// The finishing order with "You" replaced by the player's own name.
function order(rows, myName) {
  return rows.names.map((name) => (name === "You" ? myName : name));
}

test("two players create and join a private room by its code and play one match to the same results", async () => {
  const host = await game.open(await game.context(DESKTOP), { speed: MATCH_SPEED });
  const guest = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const hostName = await textOf(host, "playerName");
  const guestName = await textOf(guest, "playerName");
  assert.notEqual(hostName, guestName, "two devices are two players");
  const hostCoins = await coins(host);
  const guestCoins = await coins(guest);
  const hostAxe = axeAudit(host);
  const guestAxe = axeAudit(guest);
  await Promise.all([hostAxe("menu"), guestAxe("menu")]);

  await tap(host, "privateBtnImg");
  await waitShown(host, "SetupTitlePrivate");
  const fee = await startFromSetup(host, { axe: hostAxe });
  await waitShown(host, "TitlePrivate");
  const code = await roomCode(host);
  assert.equal(await named(host, "StartButtonPrivate").isDisabled(), true, "alone in the room, the host cannot start");
  await hostAxe("host's lobby");

  await tap(guest, "privateBtnImg");
  await waitShown(guest, "SetupTitlePrivate");
  await guestAxe("guest's setup screen");
  await tap(guest, "JoinByCodeButton");
  await waitShown(guest, "EnterPrivateCodeDialog");
  assert.equal(await named(guest, "PrivateCodeJoinButton").isDisabled(), true, "no code, no join");
  await guestAxe("join by code");
  await named(guest, "PrivateCodeInput").fill(code);
  await tap(guest, "PrivateCodeJoinButton");
  await waitShown(guest, "MatchPlayersCanvas");
  assert.equal(await named(guest, "RoomIDObject").count(), 0, "a guest sees no room code");
  await guestAxe("guest's lobby");

  await host.locator('[data-name="StartButtonPrivate"]:not([disabled])').waitFor({ timeout: 20_000 });
  await tap(host, "StartButtonPrivate");
  await Promise.all([waitShown(host, "Board", 30_000), waitShown(guest, "Board", 30_000)]);

  await Promise.all([hostAxe("online match"), guestAxe("online match")]);
  await Promise.all([playToResults(host), playToResults(guest)]);
  await Promise.all([hostAxe("results"), guestAxe("results")]);
  const hostRows = await results(host);
  const guestRows = await results(guest);
  assert.deepEqual(order(hostRows, hostName), order(guestRows, guestName), "both devices list the same finishing order");
  assert.notEqual(hostRows.won, guestRows.won, "exactly one of them won");
  assert.deepEqual(new Set(order(hostRows, hostName)), new Set([hostName, guestName]), "no computer seat in a private room");

  for (const page of [host, guest]) await tap(page, "FinishLeaveButton");
  await Promise.all([waitShown(host, "PlayOfflineButton"), waitShown(guest, "PlayOfflineButton")]);
  await Promise.all([hostAxe("menu after the match"), guestAxe("menu after the match")]);
  assert.deepEqual([...hostAxe.found, ...guestAxe.found], []);
  const prize = 2 * fee;
  assert.equal(await coins(host), hostCoins - fee + (hostRows.won ? prize : 0));
  assert.equal(await coins(guest), guestCoins - fee + (guestRows.won ? prize : 0));
});
