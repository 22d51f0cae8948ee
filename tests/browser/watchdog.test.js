// The server goes away while the player is in the menu: the watchdog's
// window says so, and goes when the server is back on the same address.
import assert from "node:assert/strict";
import { test } from "node:test";
import { DESKTOP } from "./support/browser.js";
import { named, textOf, waitGone, waitShown } from "./support/player.js";
import { Server } from "./support/server.js";
import { useGame } from "./support/suite.js";

const game = useGame("watchdog");

test("the server stopping while the player is in the menu shows the connection-lost window until it is back", async () => {
  const page = await game.open(await game.context(DESKTOP));
  assert.equal(await named(page, "ReconnectingWindow").count(), 0, "connected: nothing to say");

  const { port } = game.server;
  await game.server.stop();
  await waitShown(page, "ReconnectingWindow");
  assert.equal(await textOf(page, "ReconnectingWindow"), "Reconnecting...");
  assert.equal(await named(page, "PlayOfflineButton").count(), 1, "the menu stays usable");

  game.server = await Server.start("watchdog-again", { port });
  await waitGone(page, "ReconnectingWindow", 60_000);
});
