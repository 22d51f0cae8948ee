// The core ends an animation state on its own clock, after the state's clip
// length (Engine::setClipLength, or the engine's default), and then runs what
// follows it: the dice face appears when RollDiceAnimation ends. So the CSS
// animation of each state must last exactly that long, or the face shows
// while the dice still tumbles. This reads both sides and says where they
// differ:
//   - every state the C++ plays by name has a class .anim-<State>;
//   - a state with setClipLength("S", n) runs for var(--clip-S) = n s;
//   - every other state runs for var(--clip-default) = the engine's default.
//
//   node web/tools/check-clip-lengths.mjs [repository root]
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(process.argv[2] || join(dirname(fileURLToPath(import.meta.url)), '..', '..'));
const css = readFileSync(join(ROOT, 'web', 'css', 'animations.css'), 'utf8');

function sources(dir) {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((e) => e.isFile() && /\.(cpp|h)$/.test(e.name))
    .map((e) => readFileSync(join(e.parentPath ?? e.path, e.name), 'utf8'));
}

const code = sources(join(ROOT, 'src')).join('\n');
const played = new Set([...code.matchAll(/playAnimation\([^;]*?"([A-Za-z_][\w]*)"/g)].map((m) => m[1]));
const clips = new Map([...code.matchAll(/setClipLength\(\s*"(\w+)"\s*,\s*([\d.]+)\s*\)/g)].map((m) => [m[1], Number(m[2])]));
const engineDefault = /clipLengths_\.end\(\)\s*\?\s*([\d.]+)/.exec(code);

const failures = [];
if (!engineDefault) failures.push('cannot find the engine\'s default clip length in src/platform/engine.cpp');

// The first :root block holds the lengths at normal motion.
const rootBlock = /:root\s*{([^}]*)}/.exec(css)?.[1] ?? '';
const cssLength = (name) => {
  const m = new RegExp(`--clip-${name}\\s*:\\s*([\\d.]+)s`).exec(rootBlock);
  return m ? Number(m[1]) : null;
};
const classRule = (state) => {
  const m = new RegExp(`\\.anim-${state}\\b[^{]*{([^}]*)}`).exec(css);
  return m ? m[1] : null;
};

const defaultLength = cssLength('default');
if (engineDefault && defaultLength !== Number(engineDefault[1])) {
  failures.push(`--clip-default is ${defaultLength} s, the engine's default clip length is ${engineDefault[1]} s`);
}
for (const state of new Set([...played, ...clips.keys()])) {
  const rule = classRule(state);
  if (rule === null) { failures.push(`no .anim-${state} in web/css/animations.css`); continue; }
  const own = clips.has(state);
  const variable = own ? `--clip-${state}` : '--clip-default';
  if (!rule.includes(`var(${variable})`)) failures.push(`.anim-${state} does not run for var(${variable})`);
  if (own && cssLength(state) !== clips.get(state)) {
    failures.push(`--clip-${state} is ${cssLength(state)} s, the C++ sets ${clips.get(state)} s`);
  }
}

if (failures.length) {
  for (const f of failures) console.error(`FAIL ${f}`);
  process.exit(1);
}
console.log(`animation lengths match the engine (states: ${[...new Set([...played, ...clips.keys()])].join(", ")})`);
