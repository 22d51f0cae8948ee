#!/usr/bin/env bash
# What following kRoomElsewhere costs a client (docs/operations.md, "Several
# processes"): a redis-server and two parvanta-server processes on free
# loopback ports, then parvanta-redirect-cost against them.
#   bench/redirect_cost.sh [BUILD_DIR=build] [TIMES=200]
set -euo pipefail
build=${1:-build}
times=${2:-200}
server="$build/server/parvanta-server"
bench="$build/server/parvanta-redirect-cost"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

redis_port=$(free_port)
redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" >"$work/redis.log" 2>&1 &
pids+=($!)
until redis-cli -p "$redis_port" ping >/dev/null 2>&1; do sleep 0.05; done

ports=()
for name in a b; do
  port=$(free_port)
  "$server" --host 127.0.0.1 --port "$port" --threads 2 --data-dir "$work/$name" --redis "redis://127.0.0.1:$redis_port" \
    --public-url "ws://127.0.0.1:$port/ws" --joins-per-window 1000000 --join-misses-free 1000000 \
    --max-connections-per-address 100000 >"$work/$name.out" 2>"$work/$name.log" &
  pids+=($!)
  ports+=("$port")
done
for port in "${ports[@]}"; do
  until curl -s "http://127.0.0.1:$port/healthz" | grep -q "redis: up"; do sleep 0.05; done
done
"$bench" "${ports[0]}" "${ports[1]}" "$times"
