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

if ! "$sim" play --matches 20 --seats 4 --mode master --seed 7 --trace "$play_tmp/master.jsonl" \
  >"$play_tmp/out" 2>"$play_tmp/err"; then
  cat "$play_tmp/err" >&2
  play_fail "20 four-seat master matches (seed 7) did not all pass"
fi
summary_re='^matches=20 failures=0 mean_ms=[0-9]+\.[0-9]+$'
[[ $(tail -n 1 "$play_tmp/out") =~ $summary_re ]] ||
  play_fail "last line is '$(tail -n 1 "$play_tmp/out")', not the summary"
[ "$(grep -c '^matches=' "$play_tmp/out")" -eq 1 ] || play_fail "the summary line is not printed exactly once"
# Every decision of those matches, checked against the rules by a board of the checker's own.
node "$(dirname "$0")/../tools/sim/check_trace.js" "$play_tmp/master.jsonl" >"$play_tmp/check" ||
  { cat "$play_tmp/check" >&2; play_fail "the master matches differ from the rules"; }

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

# The same seed plays the same matches: the trace again, to the byte.
"$sim" play --matches 2 --seats 2 --mode classic --seed 3 --trace "$play_tmp/again.jsonl" >/dev/null ||
  play_fail "play with --trace failed the second time"
cmp -s "$play_tmp/trace.jsonl" "$play_tmp/again.jsonl" || play_fail "the same seed wrote another trace"

bad_args=("--seats 5" "--seats" "--mode chess" "--fee 7" "--fee -300" "--matches 0" "--seed x" "--course=1" "--bogus"
          "--online ws://127.0.0.1:1,http://127.0.0.1:2" "--online ws://127.0.0.1:1,")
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

# --- record: show and change a player record file (tools/sim/record_command.cpp)
record_tmp=$(mktemp -d)
record_fail() { rm -rf "$record_tmp"; echo "sim-cli: record: $*" >&2; exit 1; }
record_fixtures=$(cd "$(dirname "$0")" && pwd)/fixtures/save

"$sim" record "$record_fixtures/new_player.save" >"$record_tmp/out" || record_fail "reading new_player.save failed"
[ "$(wc -l <"$record_tmp/out")" -eq 12 ] || record_fail "new_player.save did not print 12 entries"
[ "$(head -n 1 "$record_tmp/out")" = "TotalEarnings=0" ] && [ "$(sed -n 2p "$record_tmp/out")" = "Chats=" ] &&
  [ "$(tail -n 1 "$record_tmp/out")" = "FortuneWheelLastFreeTime=638412345678901234" ] ||
  record_fail "new_player.save is not printed in the file's order"

for foreign in foreign_class.save foreign_hashtable.save; do
  rc=0
  "$sim" record "$record_fixtures/$foreign" >"$record_tmp/out" 2>"$record_tmp/err" || rc=$?
  [ "$rc" -eq 1 ] || record_fail "'record $foreign' exited $rc, not 1"
  [ "$(wc -l <"$record_tmp/err")" -eq 1 ] && grep -q "refused: " "$record_tmp/err" ||
    record_fail "'record $foreign' did not give a one-line reason"
  [ ! -s "$record_tmp/out" ] || record_fail "'record $foreign' printed entries"
done

cp "$record_fixtures/after_login.save" "$record_tmp/localData.save"
"$sim" record "$record_tmp/localData.save" --set Coins=250 --set NewKey=a=b >/dev/null || record_fail "--set failed"
"$sim" record "$record_tmp/localData.save" >"$record_tmp/out" || record_fail "the changed file does not read"
[ "$(sed -n 5p "$record_tmp/out")" = "Coins=250" ] && [ "$(tail -n 1 "$record_tmp/out")" = "NewKey=a=b" ] &&
  [ "$(wc -l <"$record_tmp/out")" -eq 15 ] || record_fail "--set did not merge in place and in order"
cmp -s "$record_tmp/localData.save" "$record_tmp/localData.save.bak" || record_fail "no last good copy after --set"

# Keys that differ only in bytes that are not UTF-8 cannot be stored as
# themselves: refused, and the record on disk stays as it was.
cp "$record_tmp/localData.save" "$record_tmp/before"
rc=0
"$sim" record "$record_tmp/localData.save" --set Coins=777777 --set $'Title\xff=a' --set $'Title\xfe=b' \
  >/dev/null 2>"$record_tmp/err" || rc=$?
[ "$rc" -eq 1 ] && grep -q "is not valid UTF-8; nothing written" "$record_tmp/err" ||
  record_fail "a key that is not UTF-8 was not refused ($rc)"
cmp -s "$record_tmp/before" "$record_tmp/localData.save" && cmp -s "$record_tmp/before" "$record_tmp/localData.save.bak" ||
  record_fail "a refused change touched the files"
"$sim" record "$record_tmp/localData.save" >/dev/null || record_fail "the record no longer reads after a refused change"

# A damaged file is recovered from its last good copy, and the damaged bytes are kept.
head -c 300 "$record_tmp/localData.save" >"$record_tmp/torn" && cp "$record_tmp/torn" "$record_tmp/localData.save"
rc=0
"$sim" record "$record_tmp/localData.save" >/dev/null 2>"$record_tmp/err" || rc=$?
[ "$rc" -eq 1 ] && grep -q "file ends inside" "$record_tmp/err" || record_fail "a torn file was not refused with its reason"
"$sim" record "$record_tmp/localData.save" --set Diamonds=9 >"$record_tmp/out" 2>/dev/null ||
  record_fail "--set on a torn file with a good copy failed"
grep -qx "Coins=250" "$record_tmp/out" && grep -qx "Diamonds=9" "$record_tmp/out" ||
  record_fail "--set on a torn file did not start from the last good copy"
kept=("$record_tmp"/localData.save.refused-*)
[ "${#kept[@]}" -eq 1 ] && cmp -s "$record_tmp/torn" "${kept[0]}" || record_fail "the torn file was not kept"
[[ "${kept[0]}" =~ \.refused-20[0-9]{6}T[0-9]{6}Z$ ]] || record_fail "the kept file's name does not say when: ${kept[0]}"

# Neither file reads: both are moved aside under dated names (whole, once),
# and only then is a new record written under the record's name.
cp "$record_tmp/torn" "$record_tmp/localData.save" && cp "$record_tmp/torn" "$record_tmp/localData.save.bak"
rm -f "$record_tmp"/localData.save.refused-*
"$sim" record "$record_tmp/localData.save" --set Diamonds=1 >"$record_tmp/out" 2>"$record_tmp/err" ||
  record_fail "--set beside two unreadable files failed"
[ "$(cat "$record_tmp/out")" = "Diamonds=1" ] || record_fail "--set beside two unreadable files did not start a new record"
kept=("$record_tmp"/localData.save.refused-* "$record_tmp"/localData.save.bak.refused-*)
[ "${#kept[@]}" -eq 2 ] && cmp -s "$record_tmp/torn" "${kept[0]}" && cmp -s "$record_tmp/torn" "${kept[1]}" ||
  record_fail "the two unreadable files were not kept aside before the new record: ${kept[*]}"
rm -f "$record_tmp"/localData.save.refused-* "$record_tmp"/localData.save.bak.refused-*

# A file far over the size bound is refused on its size and moved aside, not
# copied: the same file (inode) under its dated name, one of it however often
# the tool runs.
huge_tmp="$record_tmp/huge" && mkdir "$huge_tmp"
cp "$record_fixtures/after_login.save" "$huge_tmp/localData.save.bak"
truncate -s 64M "$huge_tmp/localData.save"
inode=$(stat -c %i "$huge_tmp/localData.save")
rc=0
"$sim" record "$huge_tmp/localData.save" >/dev/null 2>"$record_tmp/err" || rc=$?
[ "$rc" -eq 1 ] && grep -q "refused: 67108864 bytes, more than the 1048576" "$record_tmp/err" ||
  record_fail "an oversized file was not refused on its size ($rc)"
for run in 1 2; do
  "$sim" record "$huge_tmp/localData.save" --set Coins=$run >/dev/null 2>&1 || record_fail "--set beside an oversized file failed"
done
kept=("$huge_tmp"/localData.save.refused-*)
[ "${#kept[@]}" -eq 1 ] && [ "$(stat -c %i "${kept[0]}")" = "$inode" ] ||
  record_fail "the oversized file was copied or kept more than once: ${kept[*]}"
"$sim" record "$huge_tmp/localData.save" | grep -qx "Coins=2" || record_fail "--set did not go on from the last good copy"

# A name is cut to the bound the game gives it, at a character boundary.
long_name=$(head -c 100000 /dev/zero | tr '\0' n)
"$sim" record "$huge_tmp/localData.save" --set "PlayerName=$long_name" >/dev/null 2>"$record_tmp/err" ||
  record_fail "--set with a long name failed"
stored=$("$sim" record "$huge_tmp/localData.save" | sed -n 's/^PlayerName=//p')
[ "${#stored}" -eq 64 ] && grep -q "PlayerName is cut to 64 bytes" "$record_tmp/err" ||
  record_fail "a 100000-character name was stored as ${#stored} characters"

# The identity secret is never printed.
"$sim" record "$huge_tmp/localData.save" --set IdentitySecret=0123456789abcdef0123456789abcdef >"$record_tmp/out" ||
  record_fail "--set IdentitySecret failed"
grep -qx "IdentitySecret=<hidden>" "$record_tmp/out" && ! grep -q 0123456789abcdef "$record_tmp/out" ||
  record_fail "the identity secret was printed"

# A read-only folder without writer.lock is said to be read-only, not in use.
ro_tmp="$record_tmp/ro" && mkdir "$ro_tmp"
ro_made=""
if [ "$(id -u)" -ne 0 ]; then
  cp "$record_fixtures/after_login.save" "$ro_tmp/localData.save" && chmod 500 "$ro_tmp" && ro_made=chmod
elif mount -t tmpfs -o size=1m tmpfs "$ro_tmp" 2>/dev/null; then
  cp "$record_fixtures/after_login.save" "$ro_tmp/localData.save" && mount -o remount,ro "$ro_tmp" && ro_made=mount
fi
if [ -n "$ro_made" ]; then
  rc=0
  "$sim" record "$ro_tmp/localData.save" --set Coins=1 >/dev/null 2>"$record_tmp/err" || rc=$?
  [ "$ro_made" = mount ] && umount "$ro_tmp"
  chmod 700 "$ro_tmp"
  [ "$rc" -eq 1 ] && grep -q "cannot be written" "$record_tmp/err" && ! grep -q "in use" "$record_tmp/err" ||
    record_fail "a read-only folder was not reported as such ($rc): $(cat "$record_tmp/err")"
else
  echo "sim-cli: record: read-only folder: skipped (root without mount)"
fi

# While a game holds the folder's lock, --set writes nothing and says why.
cp "$record_tmp/localData.save" "$record_tmp/before"
rc=0
flock "$record_tmp/writer.lock" "$sim" record "$record_tmp/localData.save" --set Coins=1 >/dev/null 2>"$record_tmp/err" || rc=$?
[ "$rc" -eq 1 ] && grep -q "in use by another instance of the game" "$record_tmp/err" ||
  record_fail "--set beside a running game exited $rc without saying the folder is in use"
cmp -s "$record_tmp/before" "$record_tmp/localData.save" || record_fail "--set beside a running game changed the file"

for args in "" "a b" "x --set" "x --set =1" "x --bogus"; do
  rc=0
  # shellcheck disable=SC2086 # each entry is a whole argument list
  "$sim" record $args >"$record_tmp/out" 2>"$record_tmp/err" || rc=$?
  [ "$rc" -eq 2 ] || record_fail "'record $args' exited $rc, not 2"
  [ "$(wc -l <"$record_tmp/err")" -eq 1 ] || record_fail "'record $args' did not give a one-line error"
done
rm -rf "$record_tmp"
# --- end of record

echo "sim-cli: ok"
