#!/usr/bin/env bash
# parvanta-server against nats-server as a reference relay, side by side in
# one run: the same rooms of four clients raising DiceRoll-sized events,
# through each server in turn, each server on the same N pinned cores and
# started afresh for every step, then a table of throughput, latency, CPU
# and memory, and how the figures stand against our aims.
#
# Run by hand, not in CI: it needs the Debian package nats-server
# (apt-get install nats-server) and a Release build of parvanta-server and
# parvanta-load:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-rel -j6 --target parvanta-server parvanta-load
#   bench/load_vs_nats.sh build-rel [--threads N] [--rooms R] [--offered "30000 60000"]
#                         [--seconds S] [--procs K] [--idle CLIENTS] [--first-core C]
#                         [--last-core L] [--server-core S] [--repeat K] [load] [idle]
# Steps: load (the default) is one traffic run per offered rate and relay;
# idle opens CLIENTS (default 20000) silent connections to each relay and
# reports its memory per client.
#
# Offered rates are messages per second raised by all clients together;
# every message reaches the three other members of its room and each of
# those receipts is one delivery, so a relay that keeps up delivers three
# times the offered rate. Latency is send to receive on CLOCK_MONOTONIC (all
# processes are on this machine). server_cpu_s is the relay's CPU time
# inside the measuring window; load_cpu_s the generator's own, whole run.
# The servers get cores S..S+N-1 (S is --server-core, else --first-core,
# 0 unless given; parvanta-server --threads N; nats-server with
# GOMAXPROCS=N); the load processes get the other cores of --first-core to
# --last-core (the machine's last unless given) when there are enough:
# `--first-core 10 --last-core 14 --threads 1 --server-core 14` puts the
# servers on core 14 and the load on 10-13. On a shared machine, --first-core and
# --last-core keep the run on cores that others leave alone. --repeat K
# runs each offered rate K times, each relay in turn, so that a figure
# that flips from run to run shows.
set -euo pipefail

build=build-rel
threads=4
rooms=1000
seconds=10
offered="30000 60000"
procs=
idle_clients=20000
first_core=0
last_core=
server_core=
repeat=1
steps=()
[[ $# -gt 0 && $1 != -* && $1 != load && $1 != idle ]] && { build=$1; shift; }
while [[ $# -gt 0 ]]; do
  case $1 in
    --threads) threads=$2; shift 2 ;;
    --rooms) rooms=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --offered) offered=$2; shift 2 ;;
    --procs) procs=$2; shift 2 ;;
    --idle) idle_clients=$2; shift 2 ;;
    --first-core) first_core=$2; shift 2 ;;
    --last-core) last_core=$2; shift 2 ;;
    --server-core) server_core=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    load|idle) steps+=("$1"); shift ;;
    *) echo "load_vs_nats: unknown argument '$1' (see the head of $0)" >&2; exit 2 ;;
  esac
done
[[ ${#steps[@]} -gt 0 ]] || steps=(load)

work=$(mktemp -d)
source "$(dirname "$0")/relay_server.sh"
find_binaries "$build"
command -v nats-server >/dev/null || { echo "load_vs_nats: nats-server not installed (apt-get install nats-server)" >&2; exit 2; }

last_core=${last_core:-$(( $(nproc) - 1 ))}
server_core=${server_core:-$first_core}
cores=$(( last_core - first_core + 1 ))
(( first_core >= 0 && server_core >= first_core && server_core + threads - 1 <= last_core )) ||
  { echo "load_vs_nats: cores $first_core-$last_core do not hold $threads threads from core $server_core" >&2; exit 2; }
server_cores="$server_core-$((server_core + threads - 1))"
load_cores=$(seq "$first_core" "$last_core" |
  awk -v from="$server_core" -v to="$((server_core + threads - 1))" '$1 < from || $1 > to' | paste -sd,)
load_pin=()
procs=${procs:-$(( cores / 2 < 4 ? (cores / 2 > 0 ? cores / 2 : 1) : 4 ))}
if (( cores >= threads + procs )); then
  load_pin=(taskset -c "$load_cores")
  load_where="cores $load_cores"
else
  load_pin=(taskset -c "$first_core-$last_core")
  load_where="cores $first_core-$last_core, the servers' too ($cores cores are too few to keep them apart)"
  echo "load_vs_nats: $cores cores: the load processes share the servers' cores" >&2
fi
load_args=(--procs "$procs")

# Every connection is a descriptor in the server as in the generator.
ulimit -n "$(ulimit -Hn)"
if (( idle_clients + 100 > $(ulimit -n) )); then
  echo "load_vs_nats: ulimit -n is $(ulimit -n): a server holds at most about $(( $(ulimit -n) - 100 )) clients, not $idle_clients;" \
       "the idle step uses that many (raise the hard limit as root for more)" >&2
  idle_clients=$(( $(ulimit -n) - 100 ))
fi

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Sets server_pid and url. Every load client comes from this machine, so
# parvanta-server's per-address and per-network caps are lifted, and so is
# the count of rooms asked by name (every load room is).
start_parvanta() {
  start_parvanta_server "$server_cores" "$work/parvanta.log" --host 127.0.0.1 --port 0 --threads "$threads" --log-level warn \
    --max-connections-per-address 1000000 --max-connections 1000000 --max-rooms-per-address 1000000 \
    --max-connections-per-prefix 1000000 --max-rooms-per-prefix 1000000 --join-misses-free 1000000
  url=ws://127.0.0.1:$port
}
start_nats() {
  local port; port=$(free_port)
  GOMAXPROCS=$threads taskset -c "$server_cores" nats-server -a 127.0.0.1 -p "$port" >"$work/nats.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q "Server is ready" "$work/nats.log" && break; sleep 0.1; done
  grep -q "Server is ready" "$work/nats.log" || { echo "load_vs_nats: nats-server did not start:" >&2; cat "$work/nats.log" >&2; exit 1; }
  url=nats://127.0.0.1:$port
}

# One generator run against a fresh server; prints its key=value line and
# the machine's load average (1 minute) as it ended, since the machine
# may be shared.
measure() {
  local relay=$1; shift
  "start_$relay"
  local line
  line=$("${load_pin[@]}" "$load_bin" --server "$url" --server-pid "$server_pid" "${load_args[@]}" "$@" || true)
  stop_server
  echo "$line loadavg=$(cut -d' ' -f1 /proc/loadavg)"
}

verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo missed; fi; }

echo "load: $(uptime)"
echo "servers on cores $server_cores ($threads threads / GOMAXPROCS=$threads); $procs load processes, $load_where"

for step in "${steps[@]}"; do
  if [[ $step == load ]]; then
    printf '\n%-9s %8s %7s %12s %12s %8s %8s %8s %8s %6s %7s %10s %7s %7s\n' relay offered/s rooms delivered/s \
      expected/s p50_ms p99_ms p999_ms lost fails cpu_s rss_kB load_s loadavg
    aims=()
    for rate in $offered; do
      for ((run = 1; run <= repeat; run++)); do
        ours=$(measure parvanta --rooms "$rooms" --seconds "$seconds" --offered "$rate")
        theirs=$(measure nats --rooms "$rooms" --seconds "$seconds" --offered "$rate")
        for line in "$ours" "$theirs"; do
          printf '%-9s %8s %7s %12s %12s %8s %8s %8s %8s %6s %7s %10s %7s %7s\n' "$(field "$line" relay)" \
            "$(field "$line" offered_per_s)" "$(field "$line" rooms)" "$(field "$line" delivered_per_s)" \
            "$(field "$line" expected_per_s)" "$(field "$line" p50_ms)" "$(field "$line" p99_ms)" \
            "$(field "$line" p999_ms)" "$(field "$line" lost)" "$(field "$line" failures)" \
            "$(field "$line" server_cpu_s)" "$(field "$line" server_rss_kb)" "$(field "$line" load_cpu_s)" \
            "$(field "$line" loadavg)"
        done
        a=$(field "$ours" delivered_per_s); b=$(field "$theirs" delivered_per_s)
        # The messages sent inside a window differ by a few between runs (each
        # client's first raise falls at random): 0.1 % below counts as level.
        aims+=("at $rate offered: deliveries/s ${a:-?} against nats ${b:-?}: $(verdict "${a:-0} >= 0.999 * ${b:-1}")")
        if [[ $rate == 30000 ]]; then
          p=$(field "$ours" p99_ms)
          aims+=("at 30000 offered: p99 ${p:-?} ms under 1 ms: $(verdict "${p:-9} < 1")")
        fi
      done
    done
    printf '%s\n' "" "aims (parvanta-server):" "${aims[@]/#/  }"
  else
    printf '\n%-9s %8s %10s %14s %14s %10s %6s\n' relay clients connected rss_before_kB rss_after_kB kB/client fails
    for relay in parvanta nats; do
      line=$(measure "$relay" --idle "$idle_clients")
      [[ $relay == parvanta ]] && ours=$line
      printf '%-9s %8s %10s %14s %14s %10s %6s\n' "$(field "$line" relay)" "$(field "$line" clients)" \
        "$(field "$line" connected)" "$(field "$line" rss_before_kb)" "$(field "$line" rss_after_kb)" \
        "$(field "$line" kb_per_client)" "$(field "$line" failures)"
    done
    k=$(field "$ours" kb_per_client)
    printf '%s\n' "" "aims (parvanta-server):" \
      "  $idle_clients idle clients at ${k:-?} kB each, 8 kB or less: $(verdict "${k:--1} >= 0 && ${k:--1} <= 8")"
  fi
done
echo
echo "load: $(uptime)"
