#!/usr/bin/env bash
# parvanta-server against nats-server as a reference relay: the same rooms
# of four clients raising DiceRoll-sized events a few times a second, through
# each server in turn, and one table of throughput, latency and memory.
#
# Run by hand, not in CI: it needs the Debian package nats-server
# (apt-get install nats-server) and a build with parvanta-server and
# parvanta-load, e.g.
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j4
#   bench/load_vs_nats.sh build-rel [ROOMS] [SECONDS] [RATE_HZ]
# Both servers listen on free loopback ports and are stopped at the end.
# Ratios are ours over nats-server's: throughput near 1.0 means we deliver
# everything offered, as the reference does; p99 ratio is how many times
# slower our tail is.
set -euo pipefail

build=${1:-build}
rooms=${2:-100}
seconds=${3:-10}
rate=${4:-4}
server_bin=$build/server/parvanta-server
[[ -x $server_bin ]] || server_bin=$build/parvanta-server
load_bin=$build/parvanta-load
for bin in "$server_bin" "$load_bin"; do
  [[ -x $bin ]] || { echo "load_vs_nats: $bin not built" >&2; exit 2; }
done
command -v nats-server >/dev/null || { echo "load_vs_nats: nats-server not installed (apt-get install nats-server)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Every load client comes from this machine: lift the per-address cap.
"$server_bin" --host 127.0.0.1 --port 0 --log-level warn --max-connections-per-address 1000000 \
  --max-connections 1000000 >"$work/parvanta.log" 2>&1 &
parvanta_pid=$!; pids+=("$parvanta_pid")
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$work/parvanta.log" | head -1)
  [[ -n $port ]] && break; sleep 0.1
done
[[ -n ${port:-} ]] || { echo "load_vs_nats: parvanta-server did not start:" >&2; cat "$work/parvanta.log" >&2; exit 1; }

nats_port=$(free_port)
nats-server -a 127.0.0.1 -p "$nats_port" >"$work/nats.log" 2>&1 &
nats_pid=$!; pids+=("$nats_pid")
for _ in $(seq 100); do
  grep -q "Server is ready" "$work/nats.log" && break; sleep 0.1
done

args=(--rooms "$rooms" --seconds "$seconds" --rate "$rate")
ours=$("$load_bin" --server "ws://127.0.0.1:$port" --server-pid "$parvanta_pid" "${args[@]}")
theirs=$("$load_bin" --server "nats://127.0.0.1:$nats_port" --server-pid "$nats_pid" "${args[@]}")

field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<" $1"; }
printf '%-10s %8s %12s %10s %10s %14s %9s\n' relay rooms delivered/s p50_ms p99_ms rss/room_kB failures
for line in "$ours" "$theirs"; do
  printf '%-10s %8s %12s %10s %10s %14s %9s\n' "$(field "$line" relay)" "$(field "$line" rooms)" \
    "$(field "$line" delivered_per_s)" "$(field "$line" p50_ms)" "$(field "$line" p99_ms)" \
    "$(field "$line" rss_per_room_kb)" "$(field "$line" failures)"
done
awk -v a="$(field "$ours" delivered_per_s)" -v b="$(field "$theirs" delivered_per_s)" \
    -v c="$(field "$ours" p99_ms)" -v d="$(field "$theirs" p99_ms)" \
    'BEGIN { printf "ratios (parvanta/nats): throughput %.3f  p99 %.2f\n", (b > 0 ? a / b : 0), (d > 0 ? c / d : 0) }'
