// The game's sounds, synthesized with Web Audio: nothing is downloaded. The
// core names a sound (Sound{"dice-roll"}); playSound starts a fresh voice of
// it, stopSound fades out every voice of it still sounding (the turn timer's
// warning is stopped when the turn moves on), setVolume sets the master gain.
//
// Browsers refuse to start audio before the page has had a user gesture, so
// the AudioContext is made on the first pointer, touch or key press; a sound
// asked for before that is dropped (the game has nothing to say yet anyway).
//
// Building a recipe's nodes on the live context takes the audio thread's lock
// once per node: a dice roll is some thirty nodes, several milliseconds of a
// frame on a slow phone. So once the context exists each sound is rendered
// once, offline and one at a time while the page is idle, and from then on a
// voice is one buffer source; a sound not rendered yet is built live.

// Each recipe schedules its sound at `t` on `out` and returns its sources.
const RECIPES = {
  // A rattle of dice: short filtered noise clicks, closer together at first.
  'dice-roll': (ac, out, t) => {
    const sources = [];
    for (let i = 0, at = t; i < 9; i += 1, at += 0.03 + i * 0.006) {
      sources.push(noise(ac, out, { at, dur: 0.035, gain: 0.5 - i * 0.04, band: 1800 + (i % 3) * 700 }));
    }
    return sources;
  },
  // Pawn steps: one soft wooden tap, three pitches so a walk does not drone.
  'step-1': (ac, out, t) => tap(ac, out, t, 520),
  'step-2': (ac, out, t) => tap(ac, out, t, 600),
  'step-3': (ac, out, t) => tap(ac, out, t, 680),
  // Captured: a falling "bonk" and a thud.
  'pawn-captured': (ac, out, t) => [
    tone(ac, out, { type: 'square', at: t, dur: 0.32, from: 640, to: 120, gain: 0.22 }),
    noise(ac, out, { at: t, dur: 0.12, gain: 0.35, band: 300 }),
  ],
  // Home: a bright rising arpeggio.
  'pawn-home': (ac, out, t) => arpeggio(ac, out, t, [523, 659, 784, 1047], 0.08, 'triangle', 0.3),
  // Win: a fanfare, the last chord held.
  win: (ac, out, t) => [
    ...arpeggio(ac, out, t, [392, 523, 659, 784], 0.12, 'sawtooth', 0.12),
    ...[523, 659, 784, 1047].map((f) => tone(ac, out, { type: 'triangle', at: t + 0.5, dur: 0.9, from: f, gain: 0.16 })),
  ],
  // The local player's turn: two quick bright blips.
  'my-turn': (ac, out, t) => arpeggio(ac, out, t, [880, 1320], 0.09, 'sine', 0.3),
  // Another seat's turn: one low, soft blip.
  'opponent-turn': (ac, out, t) => [tone(ac, out, { type: 'sine', at: t, dur: 0.14, from: 440, gain: 0.18 })],
  // The last seconds of a turn: a clock tick every half second, for the 7 s
  // the warning lasts; stopSound cuts it short.
  'timer-warning': (ac, out, t) => {
    const sources = [];
    for (let i = 0; i < 14; i += 1) {
      sources.push(tone(ac, out, { type: 'square', at: t + i * 0.5, dur: 0.05, from: i < 8 ? 1000 : 1250, gain: 0.1 }));
    }
    return sources;
  },
  // A player arriving in or leaving the lobby, or leaving the match.
  playerJoin: (ac, out, t) => arpeggio(ac, out, t, [587, 880], 0.1, 'triangle', 0.25),
  playerLeft: (ac, out, t) => arpeggio(ac, out, t, [880, 587], 0.1, 'triangle', 0.25),
  player_left: (ac, out, t) => [
    tone(ac, out, { type: 'triangle', at: t, dur: 0.45, from: 660, to: 220, gain: 0.25 }),
  ],
  // The fortune wheel's ratchet: a click each time a peg passes the pointer,
  // following the wheel's ease over its 4 s; stopSound ends it with the
  // wheel.
  'wheel-turn': (ac, out, t) => {
    const sources = [];
    const pegs = 48;
    for (let k = 1; k < pegs; k += 1) {
      const at = t + 4 * easeInverse(k / pegs);
      sources.push(tone(ac, out, { type: 'square', at, dur: 0.025, from: 1400 + (k % 2) * 200, gain: 0.08 }));
    }
    return sources;
  },
};

// The moment p (0..1) at which the wheel's ease p^3 (p (6p - 15) + 10)
// reaches `share` of the turn.
function easeInverse(share) {
  let low = 0;
  let high = 1;
  for (let i = 0; i < 30; i += 1) {
    const p = (low + high) / 2;
    if (p * p * p * (p * (6 * p - 15) + 10) < share) low = p;
    else high = p;
  }
  return (low + high) / 2;
}

export const soundNames = Object.freeze(Object.keys(RECIPES));

let context = null;
let master = null;
let volume = 1;
const voices = new Map(); // name -> Set of { gain, sources }
const warnedNames = new Set();
let noiseBuffer = null;
const rendered = new Map(); // name -> AudioBuffer of the whole sound
const LONGEST_SECONDS = 8; // the longest recipe (the timer warning) lasts 7 s
const SILENT = 1e-4;

function tone(ac, out, { type, at, dur, from, to = from, gain }) {
  const osc = ac.createOscillator();
  const env = ac.createGain();
  osc.type = type;
  osc.frequency.setValueAtTime(from, at);
  if (to !== from) osc.frequency.exponentialRampToValueAtTime(to, at + dur);
  envelope(env.gain, at, dur, gain);
  osc.connect(env).connect(out);
  osc.start(at);
  osc.stop(at + dur + 0.02);
  return osc;
}

function noise(ac, out, { at, dur, gain, band }) {
  const src = ac.createBufferSource();
  src.buffer = whiteNoise(ac);
  const filter = ac.createBiquadFilter();
  filter.type = 'bandpass';
  filter.frequency.value = band;
  filter.Q.value = 1.2;
  const env = ac.createGain();
  envelope(env.gain, at, dur, gain);
  src.connect(filter).connect(env).connect(out);
  src.start(at);
  src.stop(at + dur + 0.02);
  return src;
}

function tap(ac, out, t, freq) {
  return [
    tone(ac, out, { type: 'sine', at: t, dur: 0.07, from: freq, to: freq * 0.6, gain: 0.3 }),
    noise(ac, out, { at: t, dur: 0.02, gain: 0.15, band: 2500 }),
  ];
}

function arpeggio(ac, out, t, freqs, gap, type, gain) {
  return freqs.map((f, i) => tone(ac, out, { type, at: t + i * gap, dur: gap * 1.8, from: f, gain }));
}

// A fast attack and an exponential release: no clicks at either end.
function envelope(param, at, dur, peak) {
  param.setValueAtTime(0.0001, at);
  param.exponentialRampToValueAtTime(Math.max(peak, 0.0002), at + Math.min(0.008, dur / 4));
  param.exponentialRampToValueAtTime(0.0001, at + dur);
}

function whiteNoise(ac) {
  if (noiseBuffer && noiseBuffer.sampleRate === ac.sampleRate) return noiseBuffer;
  const buffer = ac.createBuffer(1, Math.floor(ac.sampleRate * 0.25), ac.sampleRate);
  const data = buffer.getChannelData(0);
  let seed = 12345; // a fixed sequence: the same rattle every time
  for (let i = 0; i < data.length; i += 1) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    data[i] = (seed / 0x3fffffff) - 1;
  }
  noiseBuffer = buffer;
  return buffer;
}

// Schedules sound `name` on any audio context (a live one, or an offline one
// for rendering); returns its sources, or null for an unknown name.
export function scheduleSound(ac, destination, name, when = ac.currentTime) {
  const recipe = Object.hasOwn(RECIPES, name) ? RECIPES[name] : null;
  return recipe ? recipe(ac, destination, when) : null;
}

// One sound, rendered on a context of its own, cut after its last audible
// sample.
async function renderSound(name, sampleRate) {
  const offline = new OfflineAudioContext(1, Math.ceil(sampleRate * LONGEST_SECONDS), sampleRate);
  scheduleSound(offline, offline.destination, name, 0);
  const whole = await offline.startRendering();
  const samples = whole.getChannelData(0);
  let end = samples.length;
  while (end > 0 && Math.abs(samples[end - 1]) < SILENT) end -= 1;
  const sound = new AudioBuffer({ length: Math.max(end, 1), sampleRate, numberOfChannels: 1 });
  sound.copyToChannel(samples.subarray(0, Math.max(end, 1)), 0);
  return sound;
}

function whenIdle(call) {
  if (globalThis.requestIdleCallback) requestIdleCallback(call, { timeout: 2000 });
  else setTimeout(call, 50);
}

// The sounds one by one, each in an idle moment of its own.
function renderAll(names = [...soundNames]) {
  if (!names.length || !globalThis.OfflineAudioContext) return;
  whenIdle(() => {
    const name = names.shift();
    renderSound(name, context.sampleRate)
      .then((sound) => rendered.set(name, sound))
      .catch((error) => console.warn(`sounds: ${name} could not be rendered ahead (${error}); it is built live`))
      .finally(() => renderAll(names));
  });
}

// Makes (or resumes) the audio context; needs a gesture the page has had.
export function unlock() {
  if (!context) {
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return;
    context = new Context();
    master = context.createGain();
    master.gain.value = volume;
    master.connect(context.destination);
    renderAll();
  }
  if (context.state === 'suspended') context.resume();
}

// A voice of `name` on the live context: its rendered buffer, or its recipe.
function startVoice(name, out, when) {
  const sound = rendered.get(name);
  if (!sound) return scheduleSound(context, out, name, when);
  const source = context.createBufferSource();
  source.buffer = sound;
  source.connect(out);
  source.start(when);
  return [source];
}

if (typeof window !== 'undefined') {
  for (const type of ['pointerdown', 'touchstart', 'keydown']) {
    window.addEventListener(type, unlock, { capture: true, passive: true });
  }
}

export function playSound(name) {
  if (!Object.hasOwn(RECIPES, name)) {
    if (!warnedNames.has(name)) {
      warnedNames.add(name);
      console.warn(`sounds: no sound named ${JSON.stringify(name)}; ignored`);
    }
    return;
  }
  if (!context || context.state !== 'running') return;
  const gain = context.createGain();
  gain.connect(master);
  const sources = startVoice(name, gain, context.currentTime + 0.005);
  const voice = { gain, sources, left: sources.length };
  if (!voices.has(name)) voices.set(name, new Set());
  voices.get(name).add(voice);
  for (const source of sources) {
    source.onended = () => {
      voice.left -= 1;
      if (voice.left === 0) {
        voices.get(name)?.delete(voice);
        gain.disconnect();
      }
    };
  }
}

export function stopSound(name) {
  const playing = voices.get(name);
  if (!playing || !context) return;
  const now = context.currentTime;
  for (const voice of playing) {
    voice.gain.gain.setTargetAtTime(0, now, 0.015);
    for (const source of voice.sources) {
      try { source.stop(now + 0.08); } catch { /* already stopped */ }
    }
  }
}

export function setVolume(v) {
  const value = Number(v);
  if (!Number.isFinite(value)) {
    console.warn(`sounds: volume ${JSON.stringify(v)} is not a number; kept ${volume}`);
    return;
  }
  volume = Math.min(1, Math.max(0, value));
  if (master) master.gain.setTargetAtTime(volume, context.currentTime, 0.01);
}
