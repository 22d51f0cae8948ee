#!/usr/bin/env bash
# How floods of hostile clients touch everyone else: parvanta-server carries
# a measured relay load (rooms of four clients raising DiceRoll-sized
# events), first quiet, then once beside each kind of flood, a fresh server
# for every run; then one table of the measured rooms' latencies, the
# server's CPU and memory, what the flooders sent and how they were
# answered, and what /healthz and /metrics said at the end of each run, and
# a line a kind saying whether the measured p99 stayed within 5 ms of the
# quiet one.
#
# Run by hand, not in CI, on a Release build:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-rel -j6 --target parvanta-server parvanta-load
#   bench/floods.sh build-rel [--threads N] [--rooms R] [--offered X] [--seconds S]
#                   [--sources K] [--flood-clients N] [--flood-rate F] [--kinds "silent rooms ..."]
#
# The server keeps its default caps (64 connections and 64 rooms per
# address): the flooders all come from 127.0.0.200 and meet them; the
# measured clients are spread over K loopback addresses (127.1.0.2,
# 127.1.1.2, ..., each in a /24 of its own, default 16) so that each address
# and each network holds under 64 of them. 200 rooms of 4
# over 16 addresses is 50 connections an address; more rooms need more
# addresses (1000 rooms: --sources 63 or more).
#
# Flood kinds (parvanta-load --help): silent, random-joins, rooms,
# unknown-keys, bad-names, big-frames, arrays. The server gets cores 0..N-1, the
# load and flood processes the rest when there are enough. server_cpu_s is
# the server's CPU time inside the measuring window, flood included.
set -euo pipefail

build=build-rel
threads=4
rooms=200
seconds=10
offered=5000
sources=16
flood_clients=64
flood_rate=250
kinds="silent random-joins rooms unknown-keys bad-names big-frames arrays"
within_ms=5
[[ $# -gt 0 && $1 != -* ]] && { build=$1; shift; }
while [[ $# -gt 0 ]]; do
  case $1 in
    --threads) threads=$2; shift 2 ;;
    --rooms) rooms=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --offered) offered=$2; shift 2 ;;
    --sources) sources=$2; shift 2 ;;
    --flood-clients) flood_clients=$2; shift 2 ;;
    --flood-rate) flood_rate=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    *) echo "floods: unknown argument '$1' (see the head of $0)" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
source "$(dirname "$0")/relay_server.sh"
find_binaries "$build"
per_address=$(( (rooms * 4 + sources - 1) / sources ))
if (( per_address >= 64 )); then
  echo "floods: $rooms rooms over $sources addresses is $per_address connections an address, over the server's 64: use --sources $(( rooms * 4 / 60 + 1 ))" >&2
  exit 2
fi

cores=$(nproc)
server_cores="0-$((threads - 1))"
load_pin=()
if (( cores >= threads + 2 )); then
  load_pin=(taskset -c "$threads-$((cores - 1))")
  load_where="cores $threads-$((cores - 1))"
else
  load_where="unpinned ($cores cores are too few to keep them apart)"
fi
ulimit -n "$(ulimit -Hn)"

# A metric's value from a /metrics text, 0 when absent.
metric() { awk -v name="$2" '$1 == name { print $2; found = 1 } END { if (!found) print 0 }' <<<"$1"; }

# One run; prints parvanta-load's line, then key=value lines of what the
# server showed: its worst /healthz answer during the run, its gauges near
# the end of the window, its counters and its log at the end.
run_kind() {
  local kind=$1 log=$work/server-$1.log flood=()
  [[ $kind != quiet ]] && flood=(--flood "$kind" --flood-clients "$flood_clients" --flood-rate "$flood_rate")
  # The server's own defaults, caps included, but for the count of rooms
  # asked by name: the measured clients name their rooms, a dozen per
  # network within a second, which a guesser would do too.
  start_parvanta_server "$server_cores" "$log" --host 127.0.0.1 --port 0 --threads "$threads" --log-level warn \
    --join-misses-free 1000000
  "${load_pin[@]}" "$load_bin" --server "ws://127.0.0.1:$port" --server-pid "$server_pid" --procs 4 \
    --rooms "$rooms" --offered "$offered" --seconds "$seconds" --sources "$sources" "${flood[@]}" \
    >"$work/load-$kind.out" 2>"$work/load-$kind.err" &
  local load_pid=$! health=none worst=200 metrics= during=
  # While the run goes on: the health check every second (its worst answer
  # is kept) and the gauges of the last scrape, taken with every client
  # still in place; the counters are read once more at the end.
  while kill -0 "$load_pid" 2>/dev/null; do
    health=$(curl -s -m 2 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/healthz" || echo none)
    [[ $health != 200 ]] && worst=$health
    during=$(curl -s -m 2 "http://127.0.0.1:$port/metrics" || true)
    sleep 1
  done
  wait "$load_pid" || true
  local line
  line=$(cat "$work/load-$kind.out")
  metrics=$(curl -s -m 5 "http://127.0.0.1:$port/metrics" || true)
  stop_server
  local m=(
    "healthz=$worst"
    "kicked=$(metric "$metrics" parvanta_connections_kicked_total)"
    "refused_per_address=$(metric "$metrics" 'parvanta_connections_refused_total{cap="per_address"}')"
    "hello_timeouts=$(metric "$metrics" parvanta_hello_timeouts_total)"
    "rooms=$(metric "$during" parvanta_rooms)"
    "connections=$(metric "$during" parvanta_tcp_connections)"
    "descriptors=$(metric "$during" parvanta_open_descriptors)"
    "closes_1009=$(metric "$metrics" 'parvanta_closes_total{kind="too_big_1009"}')"
  )
  for reason in too_large malformed flood not_text before_hello refused_request slow_reader; do
    m+=("refused_$reason=$(metric "$metrics" "parvanta_refused_frames_total{reason=\"$reason\"}")")
  done
  # The log: how many lines, how many left out by its rate limit, and any
  # line holding a control character (there must be none, whatever was sent).
  m+=("log_lines=$(wc -l <"$log")"
      "log_suppressed=$(sed -n 's/.*event=log_suppressed.* count=\([0-9]*\).*/\1/p;' "$log" | awk '{ s += $1 } END { print s + 0 }')"
      "log_raw_controls=$(LC_ALL=C grep -c $'[\x01-\x08\x0b-\x1f\x7f]' "$log" || true)")
  printf '%s\n' "$line" "${m[@]}"
}

echo "floods: $(uptime)"
echo "server on cores $server_cores ($threads threads), default caps; measured: $rooms rooms x 4 over $sources addresses" \
     "($per_address connections an address), $offered msg/s offered, $seconds s; load and flood processes $load_where;" \
     "flooders: $flood_clients connections from 127.0.0.200 at $flood_rate frames/s each"

declare -A load server
for kind in quiet $kinds; do
  out=$(run_kind "$kind")
  load[$kind]=$(head -1 <<<"$out")
  server[$kind]=$(tail -n +2 <<<"$out" | tr '\n' ' ')
  [[ -n ${load[$kind]} ]] || { echo "floods: the $kind run printed nothing:" >&2; cat "$work/load-$kind.err" >&2; }
done

printf '\n%-13s %8s %8s %8s %10s %6s %5s %6s %8s %7s %7s %7s %6s %6s\n' kind p50_ms p99_ms p999_ms delivered lost fails \
  cpu_s rss_kB healthz kicked refused rooms tcp
for kind in quiet $kinds; do
  l=${load[$kind]} s=" ${server[$kind]}"
  refused=0
  for reason in too_large malformed flood not_text before_hello refused_request; do
    refused=$(( refused + $(field "$s" "refused_$reason") ))
  done
  printf '%-13s %8s %8s %8s %10s %6s %5s %6s %8s %7s %7s %7s %6s %6s\n' "$kind" "$(field "$l" p50_ms)" \
    "$(field "$l" p99_ms)" "$(field "$l" p999_ms)" "$(field "$l" delivered)" "$(field "$l" lost)" \
    "$(field "$l" failures)" "$(field "$l" server_cpu_s)" "$(field "$l" server_rss_kb)" "$(field "$s" healthz)" \
    "$(field "$s" kicked)" "$refused" "$(field "$s" rooms)" "$(field "$s" connections)"
done

echo
echo "what the flooders counted, and what the server showed (non-zero figures only):"
for kind in $kinds; do
  l=${load[$kind]} s=${server[$kind]}
  counts=$(tr ' ' '\n' <<<"$l" | sed -n 's/^flood_\([a-z0-9_]*=[0-9]*\)$/\1/p' | grep -v -e '^clients=' -e '^rate=' -e '=0$' | tr '\n' ' ')
  shown=$(tr ' ' '\n' <<<"$s" | grep -v -e '^$' | grep -v -e '=0$' -e '^log_raw_controls=0$' | tr '\n' ' ')
  shown+="log_raw_controls=$(field " $s" log_raw_controls)"
  sample=$(grep -v -e 'listening' -e 'log_suppressed' "$work/server-$kind.log" | grep -m1 -e "remote=127.0.0.200" | cut -c 1-220 || true)
  printf '  %-13s flooders: %s\n  %-13s server:   %s\n' "$kind" "$counts" "" "$shown"
  [[ -n $sample ]] && printf '  %-13s log:      %s\n' "" "$sample"
done

echo
q=$(field "${load[quiet]}" p99_ms)
for kind in $kinds; do
  p=$(field "${load[$kind]}" p99_ms)
  if [[ -n $q && -n $p ]] && awk "BEGIN { exit !($p <= $q + $within_ms) }"; then verdict="within"; else verdict="NOT within"; fi
  echo "$kind: p99 ${p:-?} ms against quiet ${q:-?} ms: $verdict $within_ms ms"
done
echo
echo "floods: $(uptime)"
