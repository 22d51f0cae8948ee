#!/usr/bin/env bash
# parvanta-server on 1, 2 and 3 processes: the load generator's rooms of
# four spread over the processes (parvanta-load --servers; each load
# process talks to one server process, so each room lives on one), first
# with the same cores in total for every count of processes, then with one
# process's cores for each (3 processes: 3x the cores). A table of
# deliveries a second and latency per step, and how far each count stands
# from the one-process figure.
#
# Run by hand, not in CI, on a Release build:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-rel -j4 --target parvanta-server parvanta-load
#   bench/scale_out.sh build-rel [--rooms R] [--offered "60000 120000"] [--seconds S]
#                      [--total-cores T] [--first-core C] [--last-core L] [--procs K]
# The servers take cores C.. (C is 0 unless given); same total: every count
# of processes shares the same T cores (default 3; each process gets
# --threads T/n, at least 1, and the cores of its own share of the T);
# scaled: each process gets T/3 cores of its own (1 for T=3), n processes
# n times as many. The load processes take the cores after the servers' up
# to L (default 9: cores 10 and up are left to others on a shared machine),
# K of them (default 6, a multiple of 1, 2 and 3, so each server process
# gets the same share of rooms).
#
# When redis-server is installed and parvanta-server knows --redis, the
# processes share a directory on a redis-server of this run, as a
# deployment would; without it they are independent servers, which for the
# relay's figures is the same: a room's frames never leave its process.
set -euo pipefail

build=build-rel
rooms=1200
seconds=10
offered="60000 120000"
total=3
first_core=0
last_core=9
procs=6
[[ $# -gt 0 && $1 != -* ]] && { build=$1; shift; }
while [[ $# -gt 0 ]]; do
  case $1 in
    --rooms) rooms=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --offered) offered=$2; shift 2 ;;
    --total-cores) total=$2; shift 2 ;;
    --first-core) first_core=$2; shift 2 ;;
    --last-core) last_core=$2; shift 2 ;;
    --procs) procs=$2; shift 2 ;;
    *) echo "scale_out: unknown argument '$1' (see the head of $0)" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
source "$(dirname "$0")/relay_server.sh"
source "$(dirname "$0")/scale_processes.sh"
find_binaries "$build"
per_process=$(( total / 3 > 0 ? total / 3 : 1 ))
load_first=$(( first_core + (total > 3 * per_process ? total : 3 * per_process) ))
(( load_first < last_core )) || { echo "scale_out: cores $first_core-$last_core leave none for the load" >&2; exit 2; }
load_cores="$load_first-$last_core"

redis_pid=
redis_args=()
if command -v redis-server >/dev/null && "$server_bin" --help 2>&1 | grep -q -- '--redis'; then
  start_redis "$load_cores"
  redis_args=(--redis "$redis_url")
  directory="redis-server at $redis_url"
else
  directory="none (independent processes: redis-server or parvanta-server --redis missing)"
fi

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; [[ -n $redis_pid ]] && kill "$redis_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Starts process $1 on cores $2 with $3 threads; appends to pids and urls.
start_process() {
  local index=$1 cores=$2 threads=$3 port log="$work/server$1.log"
  port=$(free_port)
  local extra=()
  (( ${#redis_args[@]} )) && extra=("${redis_args[@]}" --process-id "p$index" --public-url "ws://127.0.0.1:$port/ws")
  taskset -c "$cores" "$server_bin" --host 127.0.0.1 --port "$port" --threads "$threads" --log-level warn \
    --max-connections-per-address 1000000 --max-connections 1000000 --max-rooms-per-address 1000000 \
    --max-connections-per-prefix 1000000 --max-rooms-per-prefix 1000000 --join-misses-free 1000000 \
    --data-dir "$work/data$index" "${extra[@]}" >"$log" 2>&1 &
  pids+=($!)
  wait_listening "$log"
  urls+=("ws://127.0.0.1:$port")
}

# The cores of process i of n when they share the same T cores.
shared_cores() {
  local i=$1 n=$2 from to
  from=$(( first_core + i * total / n )); to=$(( first_core + (i + 1) * total / n - 1 ))
  echo "$from-$to"
}

# One run: n processes laid out as $2 (shared or scaled), offered rate $3.
measure() {
  local n=$1 layout=$2 rate=$3 i cores threads
  urls=()
  for ((i = 0; i < n; i++)); do
    if [[ $layout == shared ]]; then
      cores=$(shared_cores "$i" "$n"); threads=$(( total / n > 0 ? total / n : 1 ))
    else
      cores="$(( first_core + i * per_process ))-$(( first_core + (i + 1) * per_process - 1 ))"; threads=$per_process
    fi
    start_process "$i" "$cores" "$threads"
  done
  local list; list=$(IFS=,; echo "${urls[*]}")
  local line
  line=$(taskset -c "$load_cores" "$load_bin" --servers "$list" --procs "$procs" --rooms "$rooms" \
           --seconds "$seconds" --offered "$rate" || true)
  stop_all
  echo "$line loadavg=$(cut -d' ' -f1 /proc/loadavg)"
}

echo "scale_out: $(uptime)"
echo "directory: $directory; servers from core $first_core; load on cores $load_cores ($procs processes)"
printf '\n%-7s %5s %8s %12s %12s %8s %8s %6s %7s %9s\n' layout procs offered/s delivered/s expected/s \
  p50_ms p99_ms lost fails vs_one
for layout in shared scaled; do
  for rate in $offered; do
    one=
    for n in 1 2 3; do
      line=$(measure "$n" "$layout" "$rate")
      got=$(field "$line" delivered_per_s)
      [[ $n == 1 ]] && one=$got
      ratio=$(awk -v a="${got:-0}" -v b="${one:-0}" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "?" }')
      printf '%-7s %5s %8s %12s %12s %8s %8s %6s %7s %9s\n' "$layout" "$n" "$rate" "${got:-?}" \
        "$(field "$line" expected_per_s)" "$(field "$line" p50_ms)" "$(field "$line" p99_ms)" \
        "$(field "$line" lost)" "$(field "$line" failures)" "$ratio"
    done
  done
done
echo
echo "shared: every count of processes on the same $total cores; scaled: $per_process core(s) per process."
echo "scale_out: $(uptime)"
