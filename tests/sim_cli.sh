#!/usr/bin/env bash
# Exercises parvanta-sim's command line as a user would type it.
# Usage: tests/sim_cli.sh PATH-TO-parvanta-sim
set -euo pipefail

sim=${1:?usage: $0 PATH-TO-parvanta-sim}

if ! "$sim" --help >/dev/null; then
  echo "sim-cli: '$sim --help' failed" >&2
  exit 1
fi
# --- play: whole offline matches, their summary, trace and argument errors
play_tmp=$(mktemp -d)
trap 'rm -rf "$play_tmp"' EXIT
play_fail() { echo "sim-cli: play: $*" >&2; exit 1; }

if ! "$sim" play --matches 20 --seats 4 --mode master --seed 7 >"$play_tmp/out" 2>"$play_tmp/err"; then
  cat "$play_tmp/err" >&2
  play_fail "20 four-seat master matches (seed 7) did not all pass"
fi
summary_re='^matches=20 failures=0 mean_ms=[0-9]+\.[0-9]+$'
[[ $(tail -n 1 "$play_tmp/out") =~ $summary_re ]] ||
  play_fail "last line is '$(tail -n 1 "$play_tmp/out")', not the summary"
[ "$(grep -c '^matches=' "$play_tmp/out")" -eq 1 ] || play_fail "the summary line is not printed exactly once"

"$sim" play --matches 2 --seats 2 --mode classic --seed 3 --trace "$play_tmp/trace.jsonl" >/dev/null ||
  play_fail "play with --trace failed"
node -e '
  const lines = require("fs").readFileSync(process.argv[1], "utf8").split("\n");
  if (lines.pop() !== "") throw new Error("the trace does not end with a line end");
  const facts = lines.map((line, i) => {
    try { return JSON.parse(line); } catch (e) { throw new Error(`line ${i + 1} is not JSON: ${line}`); }
  });
  const first = facts[0];
  if (first.type !== "start" || first.match !== 1 || first.seats.length !== 2 || first.seats[0].path.length !== 57)
    throw new Error("the first line is not the start of match 1 with two seats and their paths");
  for (const m of [1, 2]) {
    const own = facts.filter((f) => f.match === m);
    if (own[0].type !== "start" || own.filter((f) => f.type === "start").length !== 1)
      throw new Error(`match ${m} does not begin with its one start line`);
    for (const type of ["roll", "movable", "move", "turnPassed", "placed"])
      if (!own.some((f) => f.type === type)) throw new Error(`match ${m} has no ${type} line`);
    if (own[own.length - 1].type !== "results") throw new Error(`match ${m} does not end with its results`);
  }
' "$play_tmp/trace.jsonl" || play_fail "the trace is not what docs/trace.md describes"

bad_args=("--seats 5" "--seats" "--mode chess" "--fee 7" "--fee -300" "--matches 0" "--seed x" "--course=1" "--bogus")
for args in "${bad_args[@]}"; do
  rc=0
  # shellcheck disable=SC2086 # each entry is a whole argument list
  "$sim" play $args >"$play_tmp/out" 2>"$play_tmp/err" || rc=$?
  [ "$rc" -eq 2 ] || play_fail "'play $args' exited $rc, not 2"
  [ "$(wc -l <"$play_tmp/err")" -eq 1 ] || play_fail "'play $args' did not give a one-line error"
  [ ! -s "$play_tmp/out" ] || play_fail "'play $args' played anyway"
done
rc=0
"$sim" frobnicate >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || play_fail "an unknown command exited $rc, not 2"
# --- end of play

echo "sim-cli: ok"
