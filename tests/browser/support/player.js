// What a player does with the page: taps on elements found by their name or
// their visible text, and waits for what the game shows. Nothing here calls
// the core; window.parvanta is for diagnostics only.

const SHOWN_TIMEOUT_MS = 20_000;

// The element named `name` that is on screen (an element hidden itself or
// inside a hidden one is not).
export function named(page, name) {
  return page.locator(`[data-name="${name}"]`).locator("visible=true");
}

export async function waitShown(page, name, timeout = SHOWN_TIMEOUT_MS) {
  await named(page, name).first().waitFor({ state: "visible", timeout });
}

export async function waitGone(page, name, timeout = SHOWN_TIMEOUT_MS) {
  await page.locator(`[data-name="${name}"]`).locator("visible=true").first().waitFor({ state: "hidden", timeout });
}

// Taps as the device does it: a touch on a phone, a click on a desktop.
// Playwright waits until the element is visible, still and enabled.
async function press(page, locator, options = {}) {
  if (page.context()._options?.hasTouch) await locator.tap(options);
  else await locator.click(options);
}

export async function tap(page, name) {
  await press(page, named(page, name).first());
}

// A button found by the words on it, as a player reads it.
export async function tapText(page, text) {
  await press(page, page.locator("button").filter({ hasText: text }).locator("visible=true").first());
}

export async function textOf(page, name) {
  return (await named(page, name).first().innerText()).trim();
}

// A private room's code off the lobby screen: six digits, once the lobby no
// longer says "Fetching...".
export async function roomCode(page) {
  await waitShown(page, "RoomIDText");
  await page.waitForFunction(
    () => /^\d{6}$/.test(document.querySelector('[data-name="RoomIDText"]').textContent.trim()),
    null,
    { timeout: 20_000 },
  );
  return textOf(page, "RoomIDText");
}

// The menu's balance, as digits.
export async function coins(page) {
  return Number((await textOf(page, "coinsText")).replace(/\D/g, ""));
}

// From the setup screen (already shown) to the board: picks the rule mode,
// keeps the lowest fee and starts. Returns the fee as the screen showed it.
// `axe` (support/axe.js's axeAudit), when given, checks each screen passed.
export async function startFromSetup(page, { mode = "Quick", axe = null } = {}) {
  await waitShown(page, "GameConfigurationScreen");
  await axe?.("setup screen");
  await tapText(page, mode);
  const fee = Number(await textOf(page, "BidText"));
  await tap(page, "SetupStartButton");
  return fee;
}

// From the menu to a match against the computer, in the Quick mode by
// default (a seat is placed when its first pawn is home: short matches).
// `axe`, when given, checks the menu and each screen passed, the board too.
export async function startOfflineMatch(page, { seats = 2, mode = "Quick", axe = null } = {}) {
  await axe?.("menu");
  await tap(page, "PlayOfflineButton");
  await waitShown(page, "WindowGameSelect");
  await axe?.("table size window");
  await tap(page, seats === 4 ? "FourPlayerComputerButton" : "TwoPlayerComputerButton");
  const fee = await startFromSetup(page, { mode, axe });
  await waitShown(page, "Board", 30_000);
  await axe?.(`board of ${seats}`);
  return fee;
}

const RESULTS = '[data-name="GameFinishWindow"]';
const OUR_MOVES = [
  '[data-name="Pawns"] > button:not([disabled])',
  '[data-name="GameScene"] button[data-name="Dice0"]:not([disabled])',
];
// Matches are played at this many times the real pace (the page's
// ?speed=N): fast enough for a suite, slow enough that every turn waits
// for our tap long before its timer runs out.
export const MATCH_SPEED = 10;

// Plays until the results window opens: whenever our die or one of our pawns
// takes a tap, it gets one; the other seats play themselves (the computer
// here, the other page's player online). Returns the number of taps.
export async function playToResults(page, { timeout = 600_000 } = {}) {
  const deadline = Date.now() + timeout;
  let taps = 0;
  while (Date.now() < deadline) {
    if (await page.locator(RESULTS).locator("visible=true").count()) return taps;
    const move = page.locator(OUR_MOVES.join(", ")).locator("visible=true").first();
    if (await move.count()) {
      try {
        // Pawns on one square lie on top of each other, so the one found may
        // be under its neighbours: the tap lands where a finger would, and
        // the board gives it to the nearest movable pawn. (Against the
        // computer an untapped turn waits for ever: its timer ends no turn.)
        await press(page, move, { timeout: 1000, force: true });
        ++taps;
      } catch {
        // it stopped taking taps between finding and pressing: look again
      }
    } else {
      await page.waitForTimeout(20);
    }
  }
  throw new Error(`no results window after ${timeout / 1000} s and ${taps} taps`);
}

// The results window's rows, top to bottom: the names as the window shows
// them ("You" for this player) and whether it is the winner's layout.
export async function results(page) {
  await waitShown(page, "GameFinishWindow");
  // The window comes over a few frames, in tree order: its leave button
  // after the rows.
  await waitShown(page, "FinishLeaveButton");
  const layout = named(page, "WinnerLayout");
  const won = (await layout.count()) > 0;
  const rows = (won ? layout : named(page, "GeneralLayout")).first().locator('[data-name^="Row"] > [data-name="Name"]');
  const names = [];
  for (const row of await rows.locator("visible=true").all()) names.push((await row.innerText()).trim());
  return { won, names };
}

// Leaving a match plays the house video over the menu (for a player who has
// not removed ads); the player closes it.
export async function closeLeavingVideo(page) {
  const video = page.getByRole("dialog", { name: /^Advertisement/ });
  await video.waitFor({ timeout: 10_000 });
  await video.getByRole("button", { name: /^(Skip ad|Close)$/ }).click();
  await video.waitFor({ state: "hidden" });
}

// A private room between two pages: the host opens one and the guest joins
// it by its code. Returns the code; the host's lobby then waits for its
// start.
export async function joinPrivateRoom(host, guest) {
  await tap(host, "privateBtnImg");
  await waitShown(host, "SetupTitlePrivate");
  await startFromSetup(host);
  const code = await roomCode(host);
  await tap(guest, "privateBtnImg");
  await tap(guest, "JoinByCodeButton");
  await named(guest, "PrivateCodeInput").fill(code);
  await tap(guest, "PrivateCodeJoinButton");
  return code;
}

// Both pages at one board: the host starts the private room the guest
// joined by its code.
export async function meetPrivately(host, guest) {
  await joinPrivateRoom(host, guest);
  await host.locator('[data-name="StartButtonPrivate"]:not([disabled])').waitFor({ timeout: 20_000 });
  await tap(host, "StartButtonPrivate");
  await Promise.all([waitShown(host, "Board", 30_000), waitShown(guest, "Board", 30_000)]);
}
