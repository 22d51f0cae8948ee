// Draws the chat's pictures: web/art/emoji/<n>.svg and web/art/meme/<n>.svg,
// n = pack * 12 + place, 6 packs of each. An emoji is a kind of face (its
// pack) with an expression (its place); a meme is a scene (its pack) with a
// caption (its place). Each picture's <title> is the name the game gives it
// (src/player/chat_pictures.cpp keeps the same lists; a unit test compares).
// Drawn for a bubble about 50 CSS px (emoji) and 100 CSS px (meme) across:
// big shapes, thick strokes, one bold caption.
//
//   node web/tools/make-chat-art.mjs [repository root]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(process.argv[2] || join(dirname(fileURLToPath(import.meta.url)), '..', '..'));

const EXPRESSIONS = ['grinning', 'laughing', 'winking', 'loving', 'cool', 'surprised',
  'sad', 'crying', 'angry', 'thinking', 'sleepy', 'cheeky'];
const FACES = ['face', 'cat', 'robot', 'ghost', 'alien', 'monster'];
const CAPTIONS = ['GG', 'LOL', 'NOOO!', 'EZ', 'WOW', 'OMG', 'RIP', 'YES!', 'OOPS', 'HURRY UP', 'SIX PLEASE', 'BYE'];
const SCENES = ['dancing pawn', 'rolling dice', 'crowned king', 'rocket launch', 'shocked cat', 'thunder cloud'];

const svg = (title, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" role="img"><title>${title}</title>${body}</svg>\n`;
const capital = (s) => s[0].toUpperCase() + s.slice(1);

// --- emoji: the face behind the expression, and the ink its features use
const HEADS = {
  face: { ink: '#3a2400', body: '<circle cx="50" cy="52" r="44" fill="#ffcc33" stroke="#d99a00" stroke-width="4"/>' },
  cat: { ink: '#3a1c00', body:
    '<path d="M12 40 L16 6 L40 22 Z M88 40 L84 6 L60 22 Z" fill="#f08a24" stroke="#b35a00" stroke-width="4" stroke-linejoin="round"/>' +
    '<circle cx="50" cy="54" r="42" fill="#f5a040" stroke="#b35a00" stroke-width="4"/>' +
    '<path d="M8 58 H26 M8 66 L26 62 M92 58 H74 M92 66 L74 62" stroke="#7a3d00" stroke-width="2.5" stroke-linecap="round"/>' },
  robot: { ink: '#0b3d4d', body:
    '<path d="M50 10 V2" stroke="#5c6b7a" stroke-width="4"/><circle cx="50" cy="4" r="4" fill="#ff5050"/>' +
    '<rect x="8" y="12" width="84" height="82" rx="16" fill="#b8c4d0" stroke="#5c6b7a" stroke-width="4"/>' +
    '<circle cx="16" cy="20" r="3" fill="#5c6b7a"/><circle cx="84" cy="20" r="3" fill="#5c6b7a"/>' },
  ghost: { ink: '#1b2a4a', body:
    '<path d="M10 92 V46 A40 40 0 0 1 90 46 V92 L76 82 L63 92 L50 82 L37 92 L24 82 Z" fill="#f6f8ff" stroke="#8a94b8" stroke-width="4" stroke-linejoin="round"/>' },
  alien: { ink: '#062e06', body:
    '<path d="M34 16 L26 2 M66 16 L74 2" stroke="#2f8f2f" stroke-width="4" stroke-linecap="round"/>' +
    '<circle cx="26" cy="3" r="4" fill="#9cf09c"/><circle cx="74" cy="3" r="4" fill="#9cf09c"/>' +
    '<ellipse cx="50" cy="54" rx="42" ry="42" fill="#7bd67b" stroke="#2f8f2f" stroke-width="4"/>' },
  monster: { ink: '#22072e', body:
    '<path d="M18 30 L8 4 L34 18 Z M82 30 L92 4 L66 18 Z" fill="#f4f1e8" stroke="#6a3d7a" stroke-width="3" stroke-linejoin="round"/>' +
    '<circle cx="50" cy="54" r="42" fill="#a866c9" stroke="#6a3d7a" stroke-width="4"/>' },
};

function eyes(kind, ink) {
  const dot = (x) => `<circle cx="${x}" cy="44" r="6" fill="${ink}"/>`;
  const closed = (x) => `<path d="M${x - 8} 46 Q${x} 36 ${x + 8} 46" fill="none" stroke="${ink}" stroke-width="4.5" stroke-linecap="round"/>`;
  const line = (x) => `<path d="M${x - 8} 44 H${x + 8}" stroke="${ink}" stroke-width="4.5" stroke-linecap="round"/>`;
  const round = (x) => `<circle cx="${x}" cy="42" r="9" fill="#fff" stroke="${ink}" stroke-width="3"/><circle cx="${x}" cy="42" r="4" fill="${ink}"/>`;
  const heart = (x) => `<path d="M${x} 52 L${x - 10} 42 A5.5 5.5 0 0 1 ${x} 34 A5.5 5.5 0 0 1 ${x + 10} 42 Z" fill="#e8333a"/>`;
  switch (kind) {
    case 'laughing': return closed(34) + closed(66);
    case 'winking': return dot(34) + `<path d="M58 44 Q66 38 74 44" fill="none" stroke="${ink}" stroke-width="4.5" stroke-linecap="round"/>`;
    case 'loving': return heart(34) + heart(66);
    case 'cool': return `<path d="M14 36 H86 M20 36 Q22 54 38 52 Q46 50 46 38 M54 38 Q54 50 62 52 Q78 54 80 36" fill="#111" stroke="#111" stroke-width="4" stroke-linejoin="round"/>`;
    case 'surprised': return round(34) + round(66);
    case 'sleepy': return line(34) + line(66);
    case 'angry': return dot(34) + dot(66) +
      `<path d="M22 30 L44 38 M78 30 L56 38" stroke="${ink}" stroke-width="5" stroke-linecap="round"/>`;
    case 'sad': case 'crying': return dot(34) + dot(66) +
      `<path d="M24 34 L42 30 M76 34 L58 30" stroke="${ink}" stroke-width="4" stroke-linecap="round"/>`;
    case 'thinking': return dot(34) + dot(66) +
      `<path d="M56 30 Q66 22 76 30" fill="none" stroke="${ink}" stroke-width="4" stroke-linecap="round"/>`;
    default: return dot(34) + dot(66);
  }
}

function mouth(kind, ink) {
  const smile = `<path d="M30 64 Q50 82 70 64" fill="none" stroke="${ink}" stroke-width="5" stroke-linecap="round"/>`;
  switch (kind) {
    case 'grinning': return `<path d="M26 60 H74 Q70 84 50 84 Q30 84 26 60 Z" fill="#fff" stroke="${ink}" stroke-width="4" stroke-linejoin="round"/><path d="M28 68 H72" stroke="${ink}" stroke-width="2"/>`;
    case 'laughing': return `<path d="M24 58 H76 Q72 88 50 88 Q28 88 24 58 Z" fill="${ink}"/><path d="M36 78 Q50 70 64 78 Q58 88 50 88 Q42 88 36 78 Z" fill="#e8535a"/>` +
      '<path d="M14 50 Q10 60 16 62 Q22 60 18 50 Z M86 50 Q90 60 84 62 Q78 60 82 50 Z" fill="#5cc8ff"/>';
    case 'cool': return `<path d="M36 70 Q54 78 68 64" fill="none" stroke="${ink}" stroke-width="5" stroke-linecap="round"/>`;
    case 'surprised': return `<ellipse cx="50" cy="72" rx="10" ry="12" fill="${ink}"/>`;
    case 'sad': return `<path d="M32 76 Q50 62 68 76" fill="none" stroke="${ink}" stroke-width="5" stroke-linecap="round"/>`;
    case 'crying': return `<path d="M32 78 Q50 64 68 78" fill="none" stroke="${ink}" stroke-width="5" stroke-linecap="round"/>` +
      '<path d="M30 50 V84 M70 50 V84" stroke="#5cc8ff" stroke-width="7" stroke-linecap="round" opacity="0.9"/>';
    case 'angry': return `<path d="M32 76 Q50 66 68 76" fill="none" stroke="${ink}" stroke-width="6" stroke-linecap="round"/>` +
      '<path d="M74 12 L80 22 M84 10 L82 22 M90 18 L80 24" stroke="#e8333a" stroke-width="4" stroke-linecap="round"/>';
    case 'thinking': return `<path d="M40 72 H60" stroke="${ink}" stroke-width="5" stroke-linecap="round"/>` +
      '<circle cx="80" cy="82" r="9" fill="#ffdd66" stroke="#c98a00" stroke-width="3"/>' +
      `<path d="M72 14 h4 M80 10 h4 M88 6 h4" stroke="${ink}" stroke-width="4" stroke-linecap="round"/>`;
    case 'sleepy': return `<circle cx="50" cy="72" r="5" fill="${ink}"/>` +
      `<text x="70" y="26" font-family="Arial, sans-serif" font-weight="700" font-size="20" fill="#3a6cff">Z</text>` +
      `<text x="84" y="14" font-family="Arial, sans-serif" font-weight="700" font-size="13" fill="#3a6cff">z</text>`;
    case 'cheeky': return smile + '<path d="M44 71 Q44 86 52 86 Q60 86 58 72 Z" fill="#e8535a" stroke="#a82a30" stroke-width="2"/>';
    default: return smile;
  }
}

function emoji(number) {
  const face = FACES[Math.floor(number / 12)];
  const expression = EXPRESSIONS[number % 12];
  const head = HEADS[face];
  const ink = expression === 'angry' && face === 'face' ? '#5a0c00' : head.ink;
  const flush = expression === 'angry' ? '<circle cx="50" cy="52" r="40" fill="#ff3b2f" opacity="0.25"/>' : '';
  return svg(`${capital(expression)} ${face}`, head.body + flush + eyes(expression, ink) + mouth(expression, ink));
}

// --- meme: a scene, and its caption across the bottom
const SCENE_ART = [
  // dancing pawn
  '<rect width="100" height="100" fill="#ff6fa8"/><g transform="rotate(-12 50 50)">' +
    '<circle cx="50" cy="24" r="12" fill="#2747c9" stroke="#0d1b5c" stroke-width="3"/>' +
    '<path d="M40 36 H60 L66 66 H34 Z" fill="#2747c9" stroke="#0d1b5c" stroke-width="3" stroke-linejoin="round"/>' +
    '<rect x="28" y="64" width="44" height="8" rx="4" fill="#0d1b5c"/></g>' +
    '<path d="M14 30 Q8 40 14 50 M86 30 Q92 40 86 50 M20 24 Q12 40 20 56" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/>',
  // rolling dice
  '<rect width="100" height="100" fill="#19a6a0"/><g transform="rotate(18 50 38)">' +
    '<rect x="28" y="16" width="44" height="44" rx="9" fill="#fff" stroke="#0b4a47" stroke-width="4"/>' +
    '<circle cx="39" cy="27" r="4.5" fill="#0b4a47"/><circle cx="61" cy="27" r="4.5" fill="#0b4a47"/>' +
    '<circle cx="39" cy="38" r="4.5" fill="#0b4a47"/><circle cx="61" cy="38" r="4.5" fill="#0b4a47"/>' +
    '<circle cx="39" cy="49" r="4.5" fill="#0b4a47"/><circle cx="61" cy="49" r="4.5" fill="#0b4a47"/></g>' +
    '<path d="M8 60 Q20 52 26 60 M10 70 Q22 62 30 70" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/>',
  // crowned king
  '<rect width="100" height="100" fill="#ffc83d"/>' +
    '<path d="M32 22 L36 6 L44 16 L50 4 L56 16 L64 6 L68 22 Z" fill="#ff8a00" stroke="#8a4b00" stroke-width="3" stroke-linejoin="round"/>' +
    '<circle cx="50" cy="32" r="11" fill="#d92b2b" stroke="#6e0f0f" stroke-width="3"/>' +
    '<path d="M40 43 H60 L66 66 H34 Z" fill="#d92b2b" stroke="#6e0f0f" stroke-width="3" stroke-linejoin="round"/>' +
    '<rect x="28" y="64" width="44" height="8" rx="4" fill="#6e0f0f"/>',
  // rocket launch
  '<rect width="100" height="100" fill="#1b2a6b"/>' +
    '<circle cx="14" cy="14" r="2" fill="#fff"/><circle cx="84" cy="22" r="2.5" fill="#fff"/><circle cx="22" cy="50" r="1.8" fill="#fff"/><circle cx="80" cy="56" r="2" fill="#fff"/>' +
    '<path d="M50 4 Q66 20 62 52 H38 Q34 20 50 4 Z" fill="#eef2ff" stroke="#8a94b8" stroke-width="3"/>' +
    '<circle cx="50" cy="28" r="7" fill="#5cc8ff" stroke="#2a5fa0" stroke-width="3"/>' +
    '<path d="M38 40 L26 56 L38 52 Z M62 40 L74 56 L62 52 Z" fill="#e8333a"/>' +
    '<path d="M42 54 Q50 78 58 54 Z" fill="#ffb020"/><path d="M46 54 Q50 68 54 54 Z" fill="#fff176"/>',
  // shocked cat
  '<rect width="100" height="100" fill="#ff9a3d"/>' +
    '<path d="M18 36 L20 6 L42 22 Z M82 36 L80 6 L58 22 Z" fill="#fff3e0" stroke="#7a3d00" stroke-width="3" stroke-linejoin="round"/>' +
    '<circle cx="50" cy="40" r="30" fill="#fff3e0" stroke="#7a3d00" stroke-width="3"/>' +
    '<circle cx="38" cy="36" r="9" fill="#fff" stroke="#3a1c00" stroke-width="3"/><circle cx="38" cy="36" r="3" fill="#3a1c00"/>' +
    '<circle cx="62" cy="36" r="9" fill="#fff" stroke="#3a1c00" stroke-width="3"/><circle cx="62" cy="36" r="3" fill="#3a1c00"/>' +
    '<ellipse cx="50" cy="56" rx="6" ry="8" fill="#3a1c00"/>',
  // thunder cloud
  '<rect width="100" height="100" fill="#6b7a99"/>' +
    '<path d="M22 46 A14 14 0 0 1 30 20 A18 18 0 0 1 64 16 A14 14 0 0 1 80 44 Z" fill="#e4e8f2" stroke="#3a4766" stroke-width="3" stroke-linejoin="round"/>' +
    '<path d="M52 42 L40 62 H50 L44 78 L64 54 H54 L60 42 Z" fill="#ffe14a" stroke="#a07800" stroke-width="2.5" stroke-linejoin="round"/>',
];

function meme(number) {
  const scene = Math.floor(number / 12);
  const caption = CAPTIONS[number % 12];
  // One line across the bottom, squeezed to fit the picture's width.
  const size = caption.length > 6 ? 18 : 24;
  const fit = caption.length > 4 ? ' textLength="90" lengthAdjust="spacingAndGlyphs"' : '';
  const text = `<text x="50" y="94" text-anchor="middle" font-family="Impact, 'Arial Black', 'DejaVu Sans', sans-serif" ` +
    `font-weight="900" font-size="${size}" fill="#fff" stroke="#000" stroke-width="4" paint-order="stroke" ` +
    `stroke-linejoin="round"${fit}>${caption}</text>`;
  return svg(`${caption}, ${SCENES[scene]}`, SCENE_ART[scene] + text);
}

for (const [folder, draw] of [['emoji', emoji], ['meme', meme]]) {
  const dir = join(ROOT, 'web', 'art', folder);
  mkdirSync(dir, { recursive: true });
  for (let n = 0; n < 72; ++n) writeFileSync(join(dir, `${n}.svg`), draw(n));
}
console.log('drew 72 emoji and 72 memes');
