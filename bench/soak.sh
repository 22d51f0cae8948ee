#!/usr/bin/env bash
# Online soak: every kind of table plays match after match through a real
# parvanta-server, one server per kind, all kinds at once. Each device
# compares its board and places with the others' at every results window and
# after every turn (the turn digest), so a desync or a stuck table fails.
#
#   bash bench/soak.sh BUILD_DIR [MATCHES] [PARALLEL] [SPEED]
#
# defaults: 48 matches per kind, 8 tables at a time, --speed 20. Prints each
# kind's summary line ('matches=N failures=K ...') and exits 1 when any kind
# had a failure. Logs land in a temporary folder it names.
set -euo pipefail
build=${1:?usage: soak.sh BUILD_DIR [MATCHES] [PARALLEL] [SPEED]}
matches=${2:-48}
parallel=${3:-8}
speed=${4:-20}
server=$build/server/parvanta-server
sim=$build/parvanta-sim
logs=$(mktemp -d /tmp/parvanta-soak.XXXXXX)
echo "soak: $matches matches per kind, $parallel at a time, speed $speed; logs in $logs"

kinds=("private 3" "four 2" "four 4" "two 2")
pids=()
servers=()
for kind in "${kinds[@]}"; do
  read -r tables humans <<<"$kind"
  name=$tables-h$humans
  "$server" --host 127.0.0.1 --port 0 > "$logs/$name.server.log" 2>&1 &
  servers+=($!)
  port=""
  for _ in $(seq 100); do
    port=$(grep -o 'listening port=[0-9]*' "$logs/$name.server.log" | cut -d= -f2 || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "soak: the server for $name did not start (see $logs/$name.server.log)" >&2; exit 1; }
  "$sim" play --online "ws://127.0.0.1:$port" --tables "$tables" --humans "$humans" \
    --matches "$matches" --parallel "$parallel" --speed "$speed" > "$logs/$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!kinds[@]}"; do
  read -r tables humans <<<"${kinds[$i]}"
  name=$tables-h$humans
  wait "${pids[$i]}" || status=1
  printf '%-10s %s\n' "$name" "$(grep 'matches=' "$logs/$name.log" | tail -1 || echo 'no summary')"
done
kill "${servers[@]}" 2>/dev/null || true
wait 2>/dev/null || true
if grep -lE 'mismatch|Desync' "$logs"/*.log >/dev/null 2>&1; then
  echo "soak: desync in $(grep -lE 'mismatch|Desync' "$logs"/*.log | tr '\n' ' ')"
  status=1
fi
exit $status
