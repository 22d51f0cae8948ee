// Opens web/tools/art-sheet.html in headless Chromium (Debian's
// /usr/bin/chromium through playwright-core) and checks that what the game
// draws is really there: every picture under web/art is listed on the sheet
// and decodes, the CSS pawns take their seat colour, the timer ring sweeps by
// its fill, every named sound renders audible samples, and the web
// manifest parses with icons that load. Screenshots go to
// the folder given (default /tmp) for a person to look at.
//
//   NODE_PATH=<folder with node_modules/playwright-core> node web/tools/check-art.mjs [screenshot dir]
import { createServer } from 'node:http';
import { readFile, readdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, extname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const WEB = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const SHOTS = process.argv[2] || '/tmp';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Module scripts do not load from file:, so the sheet is served over
// loopback, web/ as the root, nothing outside it.
function serve() {
  const server = createServer(async (req, res) => {
    const path = resolve(WEB, '.' + decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!path.startsWith(WEB + sep)) { res.writeHead(404).end(); return; }
    try {
      const body = await readFile(path);
      res.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

async function svgNamesUnder(dir) {
  const names = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && entry.name.endsWith('.svg')) {
      names.push(relative(join(WEB, 'art'), join(entry.parentPath ?? entry.path, entry.name)).slice(0, -4));
    }
  }
  return names.sort();
}

const failures = [];
const expect = (ok, message) => { if (!ok) failures.push(message); };

const server = await serve();
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-sync', '--disable-background-networking',
    '--disable-component-update', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
  page.on('pageerror', (e) => failures.push(`page error: ${e.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/tools/art-sheet.html`);
  await page.waitForFunction(() => [...document.images].every((img) => img.complete));

  const listed = (await page.evaluate(() => window.artPictures)).slice().sort();
  const onDisk = await svgNamesUnder(join(WEB, 'art'));
  for (const name of onDisk) expect(listed.includes(name), `web/art/${name}.svg is not on the sheet`);
  for (const name of listed) expect(onDisk.includes(name), `the sheet lists ${name} but web/art/${name}.svg is missing`);

  const broken = await page.evaluate(() => [...document.images].filter((i) => !i.naturalWidth).map((i) => i.alt));
  expect(broken.length === 0, `pictures that do not decode: ${broken.join(', ')}`);

  const pawnColours = await page.evaluate(() => [...document.querySelectorAll('#parts [data-name="PawnColor"]')]
    .slice(0, 4).map((e) => getComputedStyle(e).backgroundColor));
  expect(JSON.stringify(pawnColours) === JSON.stringify(['rgb(255, 204, 0)', 'rgb(0, 219, 4)', 'rgb(229, 7, 7)', 'rgb(0, 209, 251)']),
    `pawn bodies do not take the seat colour: ${pawnColours}`);

  const joint = await page.evaluate(() => {
    const marker = document.querySelector('#parts [data-name="PawnTopMultiple"]:not([hidden])');
    const badge = marker && getComputedStyle(marker, '::after');
    return marker ? { content: badge.content, width: marker.getBoundingClientRect().width } : null;
  });
  expect(joint && joint.content === '"2"' && joint.width > 20, `joint marker not drawn: ${JSON.stringify(joint)}`);

  const rings = await page.evaluate(() => [...document.querySelectorAll('[data-name="Timer"]')]
    .map((e) => getComputedStyle(e, '::before').backgroundImage));
  expect(rings.length === 4 && rings.every((r) => r.startsWith('conic-gradient')), `timer rings: ${rings}`);
  expect(new Set(rings).size === 4, 'timer rings at different fills look the same');

  const reduced = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--clip-RollDiceAnimation').trim());
  expect(reduced === '0.5s', `RollDiceAnimation lasts ${reduced}, the engine's clip is 0.5 s`);

  // Every sound, rendered offline: audible, short, silent at the end.
  const levels = await page.evaluate(async () => {
    const { soundNames, scheduleSound } = await import('../js/sounds.js');
    const out = {};
    for (const name of soundNames) {
      const ac = new OfflineAudioContext(1, 44100 * 8, 44100);
      scheduleSound(ac, ac.destination, name, 0);
      const data = (await ac.startRendering()).getChannelData(0);
      let peak = 0;
      let last = 0;
      for (let i = 0; i < data.length; i += 1) {
        const v = Math.abs(data[i]);
        if (v > peak) peak = v;
        if (v > 0.001) last = i;
      }
      out[name] = { peak, seconds: last / 44100 };
    }
    return out;
  });
  for (const [name, { peak, seconds }] of Object.entries(levels)) {
    expect(peak > 0.02 && peak <= 1, `sound ${name} peaks at ${peak.toFixed(3)}`);
    expect(seconds < 7.5, `sound ${name} still sounds after ${seconds.toFixed(2)} s`);
  }

  await page.evaluate(async () => {
    const { playSound } = await import('../js/sounds.js');
    playSound('no-such-sound');
    playSound('no-such-sound');
  });
  const unknown = warnings.filter((w) => w.includes('no-such-sound'));
  expect(unknown.length === 1, `an unknown sound warned ${unknown.length} times`);

  // The manifest as Chromium reads it: no parse errors, and its icons load.
  const cdp = await page.context().newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  expect(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
  const icons = JSON.parse(manifest.data || '{}').icons || [];
  for (const icon of icons) {
    const response = await page.request.get(new URL(icon.src, manifest.url).href);
    expect(response.ok(), `manifest icon ${icon.src} does not load`);
  }
  expect(icons.some((i) => i.sizes === '192x192') && icons.some((i) => i.sizes === '512x512'), 'manifest lacks 192 and 512 px icons');

  await page.screenshot({ path: join(SHOTS, 'art-sheet.png'), fullPage: true });
  await page.locator('#board').screenshot({ path: join(SHOTS, 'art-board.png') });
  await page.locator('#parts').screenshot({ path: join(SHOTS, 'art-parts.png') });

  await page.emulateMedia({ reducedMotion: 'reduce' });
  const short = await page.evaluate(() => getComputedStyle(document.querySelector('[data-name="DiceAnim"]')).animationDuration);
  expect(short === '0.01s', `with reduced motion the dice roll lasts ${short}`);
} finally {
  await browser.close();
  server.close();
}

if (failures.length) {
  for (const f of failures) console.error(`FAIL ${f}`);
  console.error(`${failures.length} art checks failed`);
  process.exit(1);
}
console.log(`art checks passed; screenshots in ${SHOTS}/art-sheet.png, art-board.png, art-parts.png`);
