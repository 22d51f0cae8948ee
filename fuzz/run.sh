#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each for the
# given number of seconds, after running the inputs of fuzz/crashes/ that
# belong to it. Ends with one line per target: executions, edges covered,
# corpus size, outcome; exits non-zero when any target failed.
#
# usage: fuzz/run.sh [seconds-per-target] [--keep-going] [target...]
#   --keep-going  keep fuzzing after a failure (libFuzzer's fork mode), to
#                 find more than the first; failures still fail the run.
# The growing corpus and any failing inputs stay in build-fuzz/fuzz-work/.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=60
keep_going=0
wanted=()
for arg in "$@"; do
  case "$arg" in
    --keep-going) keep_going=1 ;;
    ''|*[!0-9]*) wanted+=("$arg") ;;
    *) seconds=$arg ;;
  esac
done

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh installs it); nothing to run" >&2
  exit 1
fi

jobs=${PARVANTA_FUZZ_JOBS:-$(nproc)}
if [ "$jobs" -gt 6 ]; then jobs=6; fi
build=build-fuzz
mkdir -p "$build"
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVANTA_FUZZ=ON \
  -DPARVANTA_TESTS=OFF -DPARVANTA_TOOLS=OFF -DPARVANTA_BENCH=OFF -DPARVANTA_SERVER=OFF -DPARVANTA_NET=OFF \
  -DPARVANTA_LOAD=OFF >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
grep "Fuzz target" "$build/configure.log"
cmake --build "$build" --target parvanta-fuzz -j"$jobs" >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 1; }

summary=()
failed=0
while read -r target; do
  [ -n "$target" ] || continue
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $target "* ]]; then continue; fi
  binary=$build/fuzz/fuzz_$target
  work=$build/fuzz-work/$target
  mkdir -p "$work/corpus"
  # Failing inputs of an earlier run were reported then (and kept under
  # fuzz/crashes if they mattered): only this run's count.
  rm -f "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*
  outcome=ok

  for reproducer in fuzz/crashes/"$target"-*; do
    [ -e "$reproducer" ] || continue
    if ! "$binary" "$reproducer" >"$work/reproducer.log" 2>&1; then
      echo "fuzz: $target still fails on $reproducer:"
      grep -m1 -E "_fuzz:|ERROR:" "$work/reproducer.log" | cut -c1-200
      outcome="fails on $(basename "$reproducer")"
    fi
  done

  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/")
  if [ "$keep_going" -eq 1 ]; then options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); fi
  echo "fuzz: $target for ${seconds}s"
  "$binary" "${options[@]}" "$work/corpus" "fuzz/corpus/$target" >"$work/fuzz.log" 2>&1
  status=$?
  found=$(ls "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* 2>/dev/null | wc -l)
  if [ "$status" -ne 0 ] || { [ "$keep_going" -eq 1 ] && [ "$found" -gt 0 ]; }; then
    grep -m1 -E "_fuzz:|ERROR:" "$work/fuzz.log" | cut -c1-200
    outcome="failed ($found failing inputs in $work)"
  fi
  [ "$outcome" = ok ] || failed=1

  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz.log" | grep -o '[0-9]*$' | tail -1)
  if [ -z "$executions" ]; then executions=$(grep -oE '^#[0-9]+' "$work/fuzz.log" | tail -1 | tr -d '#'); fi
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$work/fuzz.log" | tail -1)
  summary+=("$(printf '%-14s %10s executions  %-32s %s' "$target" "${executions:-?}" "${coverage:-cov: ?}" "$outcome")")
done <"$build/fuzz-targets.txt"

echo
echo "fuzz: ${seconds}s per target"
printf '%s\n' "${summary[@]}"
exit "$failed"
