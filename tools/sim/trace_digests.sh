#!/usr/bin/env bash
# Prints one line per mode and seat count: the SHA-256 of the trace that
# parvanta-sim writes for N offline matches (default 1000) from a fixed seed.
# Two builds that print the same lines play the same matches byte for byte:
#   bash tools/sim/trace_digests.sh build/parvanta-sim > after.txt
#   diff before.txt after.txt
set -euo pipefail
sim=${1:?usage: trace_digests.sh PATH/TO/parvanta-sim [MATCHES]}
matches=${2:-1000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for mode in classic master quick; do
  for seats in 2 3 4; do
    seed=$((seats * 1000 + ${#mode}))
    "$sim" play --mode "$mode" --seats "$seats" --matches "$matches" --seed "$seed" \
      --trace "$scratch/trace.jsonl" > "$scratch/summary.txt"
    printf '%s %s seats=%s seed=%s %s\n' "$(sha256sum < "$scratch/trace.jsonl" | cut -c1-64)" \
      "$mode" "$seats" "$seed" "$(tail -1 "$scratch/summary.txt" | sed "s/ mean_ms=.*//")"
  done
done
