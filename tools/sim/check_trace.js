#!/usr/bin/env node
// Checks a `parvanta-sim play --trace` file decision by decision against the
// rules of the game, with a board of its own built from the trace alone: the
// computer seats' rolls against their script, every list of movable pawns,
// the computer's choice of pawn, moves made at once when there is no choice,
// and what each landing captures, joins or splits. It shares no code with the
// game, so it catches a rule the game gets wrong as well as a trace that
// misreports one.
//
// Usage: node tools/sim/check_trace.js TRACE...
// Prints one line per kind of difference with its first example and the
// first difference of each match; exits 1 when there is any, 0 otherwise.
"use strict";
const fs = require("fs");

const LAST = 56; // path index of the finish
const HOME_STRETCH = LAST - 5; // first index a locked seat may not enter

const counts = new Map();
const firstOfKind = new Map();
const firstOfMatch = new Map();
function differs(kind, match, fact, detail = "") {
  counts.set(kind, (counts.get(kind) || 0) + 1);
  const shown = `${JSON.stringify(fact)}${detail ? " " + detail : ""}`;
  if (!firstOfKind.has(kind)) firstOfKind.set(kind, `match ${match}: ${shown}`);
  if (!firstOfMatch.has(match)) firstOfMatch.set(match, `${kind}: ${shown}`);
}

const key = (seat, pawn) => seat * 4 + pawn;
const seatOf = (k) => Math.floor(k / 4);
const pawnOf = (k) => k % 4;

class Board {
  constructor(start) {
    this.match = start.match;
    this.mode = start.mode;
    this.paths = start.seats.map((s) => s.path);
    this.computer = start.seats.map((s) => s.computer);
    this.protected = new Set(start.protectedSquares);
    this.values = start.botDiceValues;
    this.delays = start.botDelays;
    this.counter = 0; // the computer script's position
    const pawns = start.seats.length * 4;
    this.pos = new Array(pawns).fill(-1);
    this.partner = new Array(pawns).fill(-1);
    this.main = new Array(pawns).fill(false);
    this.squares = new Map(); // square -> pawn keys in order of arrival
    this.homeOpen = start.seats.map(() => false);
    this.locked = this.mode === "Master" || this.mode === "Quick";
    this.current = -1;
    this.sixes = 0;
    this.thirdSix = false;
    this.expectedMove = null;
    this.landing = null;
  }
  on(square) {
    if (!this.squares.has(square)) this.squares.set(square, []);
    return this.squares.get(square);
  }
  squareOf(k) {
    return this.pos[k] < 0 ? null : this.paths[seatOf(k)][this.pos[k]];
  }
  leave(k) {
    const square = this.squareOf(k);
    if (square === null) return;
    const list = this.on(square);
    const at = list.indexOf(k);
    if (at >= 0) list.splice(at, 1);
  }
  unlink(k) {
    const p = this.partner[k];
    if (p >= 0) {
      this.partner[p] = -1;
      this.main[p] = false;
    }
    this.partner[k] = -1;
    this.main[k] = false;
  }
  inJoint(k) {
    return this.partner[k] >= 0;
  }

  // The lock opens for a seat only in a true deadlock: no pawn in its yard,
  // and every pawn on the board waits at the lock or behind the seat's own
  // joint. A pawn held by another seat's joint does not count: that joint
  // can move away. So the question is asked of a board with only the
  // seat's own pawns on it.
  stuckBehindLock(seat) {
    for (let p = 0; p < 4; ++p)
      for (let roll = 1; roll <= 6; ++roll) if (this.mayMove(key(seat, p), roll, true, true)) return false;
    return true;
  }

  mayMove(k, steps, lockHolds = false, ownOnly = false) {
    const seat = seatOf(k);
    const pos = this.pos[k];
    if (pos === -1) return steps === 6;
    if (this.inJoint(k)) {
      if (steps % 2) return false;
      steps /= 2;
    }
    const target = pos + steps;
    const path = this.paths[seat];
    const standing = (square) => (ownOnly ? this.on(square).filter((o) => seatOf(o) === seat) : this.on(square));
    if (target <= LAST) {
      const there = standing(path[target]);
      // Only a joint of another seat may land on a joint, and captures it.
      if (there.length === 2 && this.inJoint(there[0])) return this.inJoint(k) && seatOf(there[0]) !== seat;
    }
    // A joint blocks every pawn that would pass or land on it.
    for (let step = 1; step <= steps && pos + step <= LAST; ++step) {
      const there = standing(path[pos + step]);
      if (there.length > 1 && this.inJoint(there[0])) return false;
    }
    if (pos === LAST || target > LAST) return false;
    if (target >= HOME_STRETCH && this.locked && !this.homeOpen[seat]) return !lockHolds && this.stuckBehindLock(seat);
    return true;
  }

  score(k, steps) {
    const seat = seatOf(k);
    const pos = this.pos[k];
    if (pos === -1) return steps === 6 ? 300 : 0;
    if (this.mode === "Quick" && this.homeOpen[this.current]) return 500;
    if (this.inJoint(k)) steps = Math.floor(steps / 2);
    const target = pos + steps;
    if (target === LAST) return 1000;
    if (target > LAST) return 0;
    const here = this.paths[seat][pos];
    const there = this.paths[seat][target];
    if (!this.protected.has(here) && this.protected.has(there)) return 400;
    const standing = this.on(there);
    if (standing.some((o) => o !== k && seatOf(o) === seat)) return 700;
    if (standing.some((o) => seatOf(o) !== seat)) return 500;
    if (this.protected.has(here)) return -100;
    return 0;
  }
}

function endLanding(board) {
  const x = board.landing;
  board.landing = null;
  if (!x) return;
  const list = (set) => JSON.stringify([...set].sort((a, b) => a - b).map((k) => [seatOf(k), pawnOf(k)]));
  if (list(x.captures) !== list(x.seenCaptures))
    differs("captures differ from the rules", board.match, x.move, `expected ${list(x.captures)}, saw ${list(x.seenCaptures)}`);
  if (x.joint !== x.seenJoint)
    differs("joint formation differs from the rules", board.match, x.move,
            `expected partner ${x.joint < 0 ? "none" : pawnOf(x.joint)}, saw ${x.seenJoint < 0 ? "none" : pawnOf(x.seenJoint)}`);
  if (x.dissolves !== x.seenDissolve) differs("joint split differs from the rules", board.match, x.move);
  if (x.home !== x.seenHome) differs("home arrival differs from the rules", board.match, x.move);
}

function roll(board, f) {
  if (f.seat !== board.current) differs("roll by a seat whose turn it is not", board.match, f);
  if (board.computer[f.seat]) {
    board.counter += 1;
    const want = board.values[(board.counter + 1) % board.delays.length];
    if (f.value !== want) differs("computer roll differs from its script", board.match, f, `expected ${want}`);
  }
  board.sixes = f.value === 6 ? board.sixes + 1 : 0;
  board.thirdSix = board.sixes === 3;
}

function movable(board, f) {
  if (board.thirdSix) differs("pawns offered after a third six", board.match, f);
  const want = [0, 1, 2, 3].filter((p) => board.mayMove(key(f.seat, p), f.value));
  if (JSON.stringify(want) !== JSON.stringify(f.pawns))
    differs("movable pawns differ from the rules", board.match, f, `expected ${JSON.stringify(want)}`);
  const pawns = f.pawns;
  board.expectedMove = null;
  if (pawns.length === 1) {
    board.expectedMove = { pawns: [pawns[0]], atOnce: true, t: f.t };
  } else if (pawns.length === 2 && board.inJoint(key(f.seat, pawns[1]))) {
    // The two are one joint: moved at once through its non-main pawn.
    const last = key(f.seat, pawns[1]);
    const through = board.main[last] ? pawnOf(board.partner[last]) : pawns[1];
    board.expectedMove = { pawns: [through], atOnce: true, t: f.t };
  } else if (pawns.length >= 2 && board.computer[f.seat]) {
    let best = -Infinity;
    let chosen = -1;
    for (const p of pawns) {
      const score = board.score(key(f.seat, p), f.value);
      if (score > best) (best = score), (chosen = p);
    }
    board.expectedMove = { pawns: [chosen], atOnce: false, t: f.t };
    board.counter += 1; // the thinking delay
  } else if (pawns.length >= 2) {
    board.expectedMove = { pawns, atOnce: false, t: f.t };
  }
}

function move(board, f) {
  const k = key(f.seat, f.pawn);
  const expected = board.expectedMove;
  board.expectedMove = null;
  if (!expected) differs("move without a roll that allows it", board.match, f);
  else {
    if (!expected.pawns.includes(f.pawn))
      differs("moved pawn is not the rules' choice", board.match, f, `expected one of ${JSON.stringify(expected.pawns)}`);
    if (expected.atOnce && Math.abs(f.t - expected.t) > 1e-6) differs("a move without choice waited", board.match, f);
  }
  if (f.from !== board.pos[k]) differs("move starts elsewhere than the pawn stands", board.match, f, `pawn at ${board.pos[k]}`);
  const partner = board.partner[k];
  if ((partner >= 0 ? pawnOf(partner) : -1) !== f.partner) differs("move names another joint partner", board.match, f);
  // The partner sets out first and lands first.
  const movers = partner >= 0 ? [partner, k] : [k];
  for (const m of movers) {
    board.leave(m);
    board.pos[m] = f.to;
  }
  const square = board.paths[f.seat][f.to];
  const standing = board.on(square);
  const others = [...standing].reverse(); // most recent first
  standing.push(...movers);

  // The landing as the rules have it, evaluated once, by the joint's main pawn.
  const single = partner < 0;
  const x = { move: f, captures: new Set(), joint: -1, dissolves: false, home: f.to === LAST,
              seenCaptures: new Set(), seenJoint: -1, seenDissolve: false, seenHome: false };
  if (!board.protected.has(square)) {
    for (const o of others) {
      if (seatOf(o) === f.seat) {
        if (board.mode === "Master" && single && x.joint < 0 && !board.inJoint(o)) x.joint = o;
        continue;
      }
      const ofThatSeat = standing.filter((p) => seatOf(p) === seatOf(o)).length;
      if (ofThatSeat === 1 || board.mode === "Master") x.captures.add(o);
    }
  } else if (!single) {
    x.dissolves = true;
  }
  board.landing = x;
}

function capture(board, f) {
  const victim = key(f.victimSeat, f.victimPawn);
  if (board.landing) board.landing.seenCaptures.add(victim);
  else differs("capture without a landing", board.match, f);
  if (board.protected.has(f.square)) differs("capture on a protected square", board.match, f);
  // A captured joint goes home together: its second pawn is reported after
  // the first one took it along.
  const takenAlong = board.pos[victim] === -1 && board.landing && board.landing.captures.has(victim);
  if (board.squareOf(victim) !== f.square && !takenAlong) differs("captured pawn is not on that square", board.match, f);
  for (const v of board.inJoint(victim) ? [victim, board.partner[victim]] : [victim]) {
    board.leave(v);
    board.pos[v] = -1;
  }
  board.unlink(victim);
  board.homeOpen[f.seat] = true;
}

function check(file) {
  let board = null;
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    if (!line) continue;
    const f = JSON.parse(line);
    if (f.type === "start") {
      if (board) endLanding(board);
      board = new Board(f);
      continue;
    }
    if (!board) continue;
    if (!["capture", "jointFormed", "jointDissolved", "home"].includes(f.type)) endLanding(board);
    switch (f.type) {
      case "turnPassed":
        if (board.expectedMove) differs("turn passed before the move", board.match, f);
        board.expectedMove = null;
        board.current = f.next;
        board.sixes = 0;
        break;
      case "roll": roll(board, f); break;
      case "movable": movable(board, f); break;
      case "move": move(board, f); break;
      case "capture": capture(board, f); break;
      case "jointFormed": {
        const a = key(f.seat, f.pawn), b = key(f.seat, f.partner);
        if (board.inJoint(b)) differs("joint formed with a pawn already in a joint", board.match, f);
        if (board.landing) board.landing.seenJoint = b;
        board.partner[a] = b, board.partner[b] = a;
        board.main[a] = true, board.main[b] = false;
        break;
      }
      case "jointDissolved":
        if (board.landing) board.landing.seenDissolve = true;
        board.unlink(key(f.seat, f.pawn));
        break;
      case "home":
        if (board.pos[key(f.seat, f.pawn)] !== LAST) differs("home but not on the finish", board.match, f);
        if (board.landing) board.landing.seenHome = true;
        break;
    }
  }
  if (board) endLanding(board);
}

const files = process.argv.slice(2);
if (!files.length) {
  console.error("usage: node tools/sim/check_trace.js TRACE...");
  process.exit(2);
}
for (const file of files) check(file);
for (const [kind, n] of [...counts].sort((a, b) => b[1] - a[1]))
  console.log(`${String(n).padStart(6)}  ${kind}\n        first: ${firstOfKind.get(kind)}`);
for (const [match, text] of [...firstOfMatch].sort((a, b) => a[0] - b[0])) console.log(`first in match ${match}: ${text}`);
if (!counts.size) console.log("no difference from the rules");
process.exit(counts.size ? 1 : 0);
