// Writes the avatar pictures: web/art/avatar/basic/0..15.svg (plain faces)
// and web/art/avatar/pro/0..15.svg (the same family, richer: gradient
// background, a gold frame with gems, an accessory). Every face is a mix of
// parts chosen from its number, so the set is stable from run to run and no
// two faces are alike.
//
//   node web/tools/make-avatars.mjs           write the files
//   node web/tools/make-avatars.mjs --check   exit 1 if a committed file differs
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ART = join(dirname(fileURLToPath(import.meta.url)), '..', 'art');
const COUNT = 16;
const INK = '#2b2440';

const BACKGROUNDS = ['#7c5cff', '#ff8a3d', '#22b8a6', '#ef476f', '#3d8bff', '#9bd13d', '#ffb703', '#b05cd6'];
const SKINS = ['#f9d2b4', '#e8b58e', '#c68a5e', '#8d5a3b', '#f3c9a0', '#a86b45'];
const HAIR_COLOURS = ['#2b2440', '#6b3e1f', '#e0a82e', '#c2412d', '#f4f0e6', '#3b4a8f'];

// Face outlines, centred on 64, 68.
const FACES = [
  (skin) => `<circle cx="64" cy="68" r="34" fill="${skin}"/>`,
  (skin) => `<rect x="31" y="35" width="66" height="66" rx="22" fill="${skin}"/>`,
  (skin) => `<ellipse cx="64" cy="68" rx="31" ry="36" fill="${skin}"/>`,
  (skin) => `<path d="M64 32L95 50V86L64 104L33 86V50Z" fill="${skin}" stroke="${skin}" stroke-width="8" stroke-linejoin="round"/>`,
];

const EYES = [
  () => `<circle cx="52" cy="64" r="4.5"/><circle cx="76" cy="64" r="4.5"/>`,
  () => `<ellipse cx="52" cy="64" rx="4" ry="6"/><ellipse cx="76" cy="64" rx="4" ry="6"/>`,
  () => `<path d="M46 65q6-6 12 0M70 65q6-6 12 0" fill="none" stroke="${INK}" stroke-width="3.5" stroke-linecap="round"/>`,
  () => `<g fill="none" stroke="${INK}" stroke-width="3"><circle cx="52" cy="64" r="8"/><circle cx="76" cy="64" r="8"/><path d="M60 64h8"/></g><circle cx="52" cy="64" r="3"/><circle cx="76" cy="64" r="3"/>`,
  () => `<circle cx="52" cy="64" r="6" fill="#fff"/><circle cx="76" cy="64" r="6" fill="#fff"/><circle cx="53" cy="65" r="3"/><circle cx="77" cy="65" r="3"/>`,
];

const MOUTHS = [
  () => `<path d="M52 82q12 10 24 0" fill="none" stroke="${INK}" stroke-width="3.5" stroke-linecap="round"/>`,
  () => `<path d="M51 80q13 16 26 0Z" fill="${INK}"/><path d="M56 86q8 4 16 0" fill="none" stroke="#ef476f" stroke-width="3" stroke-linecap="round"/>`,
  () => `<path d="M55 84h18" stroke="${INK}" stroke-width="3.5" stroke-linecap="round"/>`,
  () => `<ellipse cx="64" cy="84" rx="6" ry="5" fill="${INK}"/>`,
];

// Hair and headwear over the top of the face.
const TOPS = [
  () => '',
  (c) => `<path d="M30 62q0-34 34-34t34 34q-10-16-34-16t-34 16Z" fill="${c}"/>`,
  (c) => `<path d="M30 60q2-32 34-32t34 32l-8-10-8 8-8-10-10 10-10-10-8 10-8-8Z" fill="${c}"/>`,
  (c) => `<circle cx="64" cy="26" r="11" fill="${c}"/><path d="M31 58q4-28 33-28t33 28q-14-12-33-12t-33 12Z" fill="${c}"/>`,
  (c) => `<path d="M28 52q4-26 36-26t36 26Z" fill="${c}"/><rect x="22" y="48" width="84" height="9" rx="4.5" fill="${c}"/>`,
  (c) => `<path d="M31 66q-6-38 33-38t33 38q-4-20-20-24q-4 10-26 10q-16 0-20 14Z" fill="${c}"/>`,
];

// Pro accessories, drawn last.
const ACCESSORIES = [
  () => `<path d="M40 30l8 10 8-14 8 14 8-14 8 14 8-10-4 18H44Z" fill="#ffd24a" stroke="#b7791f" stroke-width="2" stroke-linejoin="round"/>`,
  () => `<circle cx="30" cy="78" r="4" fill="#ffd24a"/><circle cx="98" cy="78" r="4" fill="#ffd24a"/>`,
  () => `<path d="M44 58h40l-4 12H48Z" fill="#1d1733" opacity=".85"/><path d="M50 61h8" stroke="#fff" stroke-width="2" stroke-linecap="round"/>`,
  () => `<path d="M98 34l3 7 7 3-7 3-3 7-3-7-7-3 7-3Z" fill="#fff"/><path d="M26 90l2 4 4 2-4 2-2 4-2-4-4-2 4-2Z" fill="#fff"/>`,
];

const pick = (list, n) => list[n % list.length];

function face(n) {
  const skin = pick(SKINS, n * 5 + 1);
  const hair = pick(HAIR_COLOURS, n * 7 + 2);
  return [
    pick(FACES, n)(skin),
    `<g fill="${INK}">${pick(EYES, n * 3 + 1)()}</g>`,
    `<circle cx="44" cy="77" r="5" fill="#ef476f" opacity=".25"/><circle cx="84" cy="77" r="5" fill="#ef476f" opacity=".25"/>`,
    pick(MOUTHS, n + Math.floor(n / 4))(),
    pick(TOPS, n * 7 + 1)(hair),
  ].join('');
}

function basic(n) {
  const bg = pick(BACKGROUNDS, n);
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128">`
    + `<circle cx="64" cy="64" r="62" fill="${bg}"/>`
    + `<circle cx="64" cy="64" r="62" fill="none" stroke="#fff" stroke-width="4" opacity=".5"/>`
    + `<path d="M22 122q4-22 42-22t42 22Z" fill="#fff" opacity=".35"/>`
    + face(n) + `</svg>\n`;
}

function pro(n) {
  const bg = pick(BACKGROUNDS, n + 3);
  const bg2 = pick(BACKGROUNDS, n + 6);
  const gems = [0, 90, 180, 270].map((a) =>
    `<rect x="59" y="1" width="10" height="10" rx="1" fill="#ff4d8d" stroke="#fff" stroke-width="1.5" transform="rotate(${a + 45 * (n % 2)} 64 64) rotate(45 64 6)"/>`).join('');
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128">`
    + `<defs><linearGradient id="b" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${bg}"/><stop offset="1" stop-color="${bg2}"/></linearGradient>`
    + `<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff3b0"/><stop offset=".5" stop-color="#ffc93c"/><stop offset="1" stop-color="#b7791f"/></linearGradient>`
    + `<clipPath id="c"><circle cx="64" cy="64" r="55"/></clipPath></defs>`
    + `<circle cx="64" cy="64" r="55" fill="url(#b)"/>`
    + `<g clip-path="url(#c)"><path d="M64 64L64 0L100 0Z M64 64L128 64L128 100Z M64 64L64 128L28 128Z M64 64L0 64L0 28Z" fill="#fff" opacity=".14"/>`
    + `<path d="M22 122q4-22 42-22t42 22Z" fill="#fff" opacity=".35"/>`
    + face(n) + `</g>`
    + `<circle cx="64" cy="64" r="58" fill="none" stroke="url(#g)" stroke-width="9"/>`
    + `<circle cx="64" cy="64" r="62" fill="none" stroke="#7a4b0f" stroke-width="1.5"/>`
    + gems + pick(ACCESSORIES, n)() + `</svg>\n`;
}

const files = [];
for (let n = 0; n < COUNT; n += 1) {
  files.push([join(ART, 'avatar', 'basic', `${n}.svg`), basic(n)]);
  files.push([join(ART, 'avatar', 'pro', `${n}.svg`), pro(n)]);
}

if (process.argv.includes('--check')) {
  const stale = files.filter(([path, text]) => {
    try { return readFileSync(path, 'utf8') !== text; } catch { return true; }
  });
  for (const [path] of stale) console.error(`stale avatar picture: ${path} (run node web/tools/make-avatars.mjs)`);
  process.exit(stale.length ? 1 : 0);
}
for (const [path, text] of files) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}
console.log(`wrote ${files.length} avatar pictures under ${ART}/avatar`);
