// Friends through parvanta-server: two players of an online match become
// friends by the seat's Add friend and the other's answer; after a reload
// each finds the other in the friends list, online. Then one challenges the
// other from the list, the other accepts in the invitation dialog, and both
// sit at one board. Every window is a dialog with 44 px targets, axe-clean,
// on a desktop and on a phone upright and sideways.
import assert from "node:assert/strict";
import { test } from "node:test";
import { axeAudit } from "./support/axe.js";
import { DESKTOP, PHONE } from "./support/browser.js";
import { meetPrivately, named, tap, textOf, waitShown } from "./support/player.js";
import { useGame } from "./support/suite.js";

const game = useGame("friends");

// What is wrong with the shown window `name` as a thing to tap: a shown
// button smaller than 44 CSS px either way, or one off the screen.
async function targetFaults(page, name) {
  return page.evaluate((name) => {
    const faults = [];
    const window = document.querySelector(`[data-name="${name}"]`);
    for (const button of window.querySelectorAll("button, input")) {
      if (!button.checkVisibility()) continue;
      const b = button.getBoundingClientRect();
      if (b.width < 44 || b.height < 44) faults.push(`smaller than 44 px: ${button.dataset.name} ${b.width}x${b.height}`);
      if (b.left < -1 || b.top < -1 || b.right > innerWidth + 1 || b.bottom > innerHeight + 1)
        faults.push(`off screen: ${button.dataset.name}`);
    }
    return faults;
  }, name);
}

async function openFriends(page) {
  await tap(page, "FriendsButton");
  await waitShown(page, "WindowFriends");
  await waitShown(page, "FriendName0", 20_000);
}

test("match players become friends, see each other after a reload, and one invites the other into a room", async () => {
  const host = await game.open(await game.context(DESKTOP));
  const guest = await game.open(await game.context(PHONE));
  const hostAxe = axeAudit(host);
  const guestAxe = axeAudit(guest);
  await meetPrivately(host, guest);

  // The host opens the guest's seat (across the board) and asks.
  await tap(host, "PlayerButton2");
  await waitShown(host, "PlayerInfoWindow");
  await waitShown(host, "AddFriendButton");
  await hostAxe("player info with Add friend");
  await tap(host, "AddFriendButton");
  await waitShown(guest, "FriendRequestDialog", 20_000);
  assert.equal(await named(guest, "FriendRequestDialog").getAttribute("role"), "dialog");
  assert.match(await textOf(guest, "FriendRequestText"), / want to add you to Friends$/);
  await guestAxe("friend request");
  assert.deepEqual(await targetFaults(guest, "FriendRequestDialog"), []);
  await tap(guest, "FriendRequestAcceptButton");
  await waitShown(host, "NewFriendNotice", 20_000);
  assert.match(await textOf(host, "NewFriendNotice"), / is now your friend$/);

  // After a reload each finds the other in the list, online.
  await Promise.all([host.reload(), guest.reload()]);
  await Promise.all([waitShown(host, "PlayOfflineButton", 30_000), waitShown(guest, "PlayOfflineButton", 30_000)]);
  await openFriends(host);
  await openFriends(guest);
  for (const page of [host, guest]) {
    await waitShown(page, "FriendOnline0", 20_000);
    assert.equal(await page.locator('[data-name="FriendsList"] > *').count(), 1);
    assert.equal(await named(page, "WindowFriends").getAttribute("role"), "dialog");
  }
  await hostAxe("friends list");
  await guestAxe("friends list, phone");
  assert.deepEqual(await targetFaults(host, "WindowFriends"), [], "desktop");
  assert.deepEqual(await targetFaults(guest, "WindowFriends"), [], "phone upright");
  await guest.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
  await guest.waitForFunction(() => document.body.classList.contains("wide"));
  assert.deepEqual(await targetFaults(guest, "WindowFriends"), [], "phone sideways");
  await guestAxe("friends list, phone sideways");
  await guest.setViewportSize(PHONE.viewport);
  await tap(guest, "WindowFriendsCloseButton");

  // The host challenges; the guest accepts and both sit at one board.
  await tap(host, "InviteFriendButton0");
  await waitShown(host, "RoomIDText");
  await waitShown(guest, "InvitationDialog", 20_000);
  assert.match(await textOf(guest, "InvitationText"), / invite you to private room\.$/);
  await guestAxe("invitation");
  assert.deepEqual(await targetFaults(guest, "InvitationDialog"), []);
  await tap(guest, "InvitationAcceptButton");
  await host.locator('[data-name="StartButtonPrivate"]:not([disabled])').waitFor({ timeout: 20_000 });
  await tap(host, "StartButtonPrivate");
  await Promise.all([waitShown(host, "Board", 30_000), waitShown(guest, "Board", 30_000)]);
  assert.deepEqual([...hostAxe.found, ...guestAxe.found], []);
});
