#!/usr/bin/env bash
# Sets the machine up, builds parvanta-sim and plays one headless four-seat
# match, printing its course.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi

if ! compgen -G "tools/sim/*.cpp" >/dev/null; then
  echo "play: parvanta-sim is not part of this checkout yet (no sources under tools/sim/)." >&2
  exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target parvanta-sim

exec build/parvanta-sim play --seats 4 --mode classic --course "$@"
