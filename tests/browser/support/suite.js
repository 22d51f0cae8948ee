// One test file's world: a real parvanta-server and one Chromium for the
// file, fresh browser contexts per test, and after every test a screenshot
// of each page it left open (kept as an artifact) before they are closed.
// A page that threw an uncaught error or crashed fails its test.
import { after, afterEach, before } from "node:test";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { artifactName, artifactsDir } from "./artifacts.js";
import { launchBrowser, launchProfile, watchPage } from "./browser.js";
import { Server } from "./server.js";
import { waitShown } from "./player.js";

export function useGame(fileLabel) {
  const game = { server: null, browser: null, contexts: [], pages: [] };

  before(async () => {
    game.server = await Server.start(fileLabel);
    game.browser = await launchBrowser();
  });

  afterEach(async (t) => {
    const name = artifactName(`${fileLabel} ${t.name}`);
    mkdirSync(artifactsDir(), { recursive: true });
    const broken = [];
    for (const [i, page] of game.pages.entries()) {
      broken.push(...page.broken);
      if (page.isClosed()) continue;
      const suffix = game.pages.length > 1 ? `-${i + 1}` : "";
      await page.screenshot({ path: path.join(artifactsDir(), `${name}${suffix}.png`) }).catch(() => {});
      writeFileSync(path.join(artifactsDir(), `${name}${suffix}.console.txt`), page.log.join("\n"));
    }
    for (const context of game.contexts) await context.close().catch(() => {});
    game.contexts = [];
    game.pages = [];
    if (broken.length) throw new Error(`the page broke:\n${broken.join("\n")}`);
  });

  after(async () => {
    await game.browser?.close();
    await game.server?.stop();
  });

  // A browser context of its own (another player, another device).
  game.context = async (options = {}) => {
    const context = await game.browser.newContext(options);
    game.contexts.push(context);
    return context;
  };

  // A browser profile that keeps its data across pages and reloads.
  game.profile = async (options) => {
    const context = await launchProfile(options);
    game.contexts.push(context);
    return context;
  };

  // Opens the game in a new tab of `context` and waits for the menu.
  // speed: the game's clock runs that many times faster (the page's
  // ?speed=N), so that minutes of play take seconds.
  game.open = async (context, { speed = 1 } = {}) => {
    const page = watchPage(await context.newPage(), `page ${game.pages.length + 1}`);
    game.pages.push(page);
    await page.goto(game.url({ speed }));
    await waitShown(page, "PlayOfflineButton", 30_000);
    return page;
  };

  game.url = ({ speed = 1 } = {}) => (speed === 1 ? game.server.url : `${game.server.url}?speed=${speed}`);

  // Another tab of the same profile, opened without the fixture's goto.
  game.track = (page) => {
    watchPage(page, `page ${game.pages.length + 1}`);
    game.pages.push(page);
    return page;
  };

  return game;
}
