// A new player's first match: against the computer, from the menu through
// the whole match to the results window and back to a menu that shows the
// balance the match left.
import assert from "node:assert/strict";
import { test } from "node:test";
import { PHONE } from "./support/browser.js";
import { MATCH_SPEED, coins, named, playToResults, results, startOfflineMatch, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("offline-match");

test("a new player taps through a match against the computer to the results and back to the menu", async () => {
  const page = await game.open(await game.context(PHONE), { speed: MATCH_SPEED });
  const before = await coins(page);
  assert.ok(before > 0, "a new player starts with coins");

  const fee = await startOfflineMatch(page);
  assert.equal(await textOf(page, "FirstPrizeText"), String(2 * fee), "two seats: the winner takes both fees");
  await waitShown(page, "Pawn0_0");
  assert.equal(await named(page, "LeaveButton").count(), 1);

  const taps = await playToResults(page);
  assert.ok(taps > 0, "the match needed our taps");
  const { won, names } = await results(page);
  assert.equal(names.length, 2, `both seats are listed: ${names}`);
  assert.equal(names.filter((n) => n === "You").length, 1, `this player's row says "You": ${names}`);
  assert.equal(names[0] === "You", won, "the winner's layout is shown exactly when this player won");

  await tap(page, "FinishLeaveButton");
  await waitShown(page, "PlayOfflineButton");
  assert.equal(await coins(page), before - fee + (won ? 2 * fee : 0), "the fee is charged and the prize paid");
});
