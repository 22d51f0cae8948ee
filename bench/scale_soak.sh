#!/usr/bin/env bash
# The online soak on a deployment: three parvanta-server processes sharing
# their directory on a redis-server of this run, and parvanta-sim play
# --online given all three addresses, so each table's devices come in
# through different processes and meet by redirects. Every kind of table,
# one after another; each prints its summary line ('matches=N failures=K
# ...'), and the script exits 1 when any kind had a failure or a digest
# mismatch (the simulator counts a mismatch as a failure).
#
#   bash bench/scale_soak.sh BUILD_DIR [MATCHES] [PARALLEL] [SPEED]
#
# defaults: 1000 matches per kind, 16 tables at a time, --speed 20. Needs
# redis-server (scripts/setup.sh installs it) and a parvanta-server with
# --redis. Runs on cores 0-9 (PARVANTA_CORES to change); logs land in a
# temporary folder it names.
set -euo pipefail
build=${1:?usage: scale_soak.sh BUILD_DIR [MATCHES] [PARALLEL] [SPEED]}
matches=${2:-1000}
parallel=${3:-16}
speed=${4:-20}
cores=${PARVANTA_CORES:-0-9}
server=$build/server/parvanta-server
sim=$build/parvanta-sim
command -v redis-server >/dev/null || { echo "scale_soak: redis-server is not installed" >&2; exit 2; }
"$server" --help 2>&1 | grep -q -- '--redis' || { echo "scale_soak: $server has no --redis" >&2; exit 2; }
work=$(mktemp -d /tmp/parvanta-scale-soak.XXXXXX)
source "$(dirname "$0")/scale_processes.sh"

pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
start_redis "$cores"
pids+=("$redis_pid")

addresses=()
for i in 0 1 2; do
  port=$(free_port)
  taskset -c "$cores" "$server" --host 127.0.0.1 --port "$port" --redis "$redis_url" \
    --process-id "p$i" --public-url "ws://127.0.0.1:$port/ws" --data-dir "$work/data$i" >"$work/server$i.log" 2>&1 &
  pids+=($!)
  wait_listening "$work/server$i.log"
  addresses+=("ws://127.0.0.1:$port")
done
list=$(IFS=,; echo "${addresses[*]}")
echo "scale_soak: $matches matches per kind, $parallel at a time, speed $speed, over $list; logs in $work"

status=0
for kind in two four private; do
  line=$(taskset -c "$cores" "$sim" play --online "$list" --tables "$kind" --matches "$matches" \
           --parallel "$parallel" --speed "$speed" 2>"$work/$kind.log" | tail -1) || status=1
  echo "$kind: $line"
  grep -q "failures=0" <<<"$line" || status=1
done
exit $status
