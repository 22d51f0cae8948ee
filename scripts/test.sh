#!/usr/bin/env bash
# Sets the machine up, then builds and runs every test: the native build
# with ctest, the unit tests once more built with clang, then the core under
# WebAssembly (smoke program and unit tests) under node. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
ctest_jobs=${PARVANTA_CTEST_JOBS:-$jobs}
# No test found means the build lost them: fail. A test that hangs fails
# after five minutes instead of eating the whole CI run.
ctest_args=(--output-on-failure --no-tests=error --timeout 300 -j"$ctest_jobs")

started=$SECONDS
step() { printf '\n== [%4ds] %s\n' "$((SECONDS - started))" "$*"; }

step "native: configure and build (build/, RelWithDebInfo, -j$jobs)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

step "native: tests"
ctest --test-dir build "${ctest_args[@]}"

# The core and its unit tests once more with clang (libstdc++, as g++), so a
# construct only g++ accepts fails here and not on the next machine. Only
# the unit-test target: the rest adds build time and no other compiler check.
step "native, clang: configure and build the unit tests (build-clang/, -j$jobs)"
CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPARVANTA_TOOLS=OFF -DPARVANTA_BENCH=OFF -DPARVANTA_SERVER=OFF -DPARVANTA_NET=OFF -DPARVANTA_LOAD=OFF
cmake --build build-clang -j"$jobs" --target parvanta-tests

step "native, clang: unit tests"
ctest --test-dir build-clang "${ctest_args[@]}"

# A few seconds per target: enough to run the seeds and the kept failing
# inputs and to catch a parser that falls over at once; fuzz/run.sh with
# more seconds searches for real.
fuzz_seconds=${PARVANTA_FUZZ_SECONDS:-5}
if command -v clang++ >/dev/null 2>&1; then
  step "fuzz: each target for ${fuzz_seconds}s (build-fuzz/, clang, -j$jobs)"
  PARVANTA_FUZZ_JOBS=$jobs bash fuzz/run.sh "$fuzz_seconds"
else
  step "fuzz: skipped, clang++ is not installed"
fi

# Debian's emscripten runs its JavaScript optimizer with the node on PATH,
# which does not look in Debian's module folder (acorn and friends).
export NODE_PATH=/usr/share/nodejs

# -O2 as natively, but without debug info: DWARF makes the wasm links slow
# and the modules large, and the native build already carries it.
step "wasm: configure and build (build-wasm/, -O2, -j$jobs)"
# PARVANTA_WASM_TESTS=OFF keeps only the smoke program, for a quick run.
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DPARVANTA_WASM_TESTS="${PARVANTA_WASM_TESTS:-ON}"
cmake --build build-wasm -j"$jobs"

step "wasm: tests under node"
ctest --test-dir build-wasm "${ctest_args[@]}"

step "browser tests"
cmake --build build-wasm -j"$jobs" --target parvanta-web parvanta-web-assets
tests/browser/run.sh build/server/parvanta-server build-wasm/web/dist

step "all tests passed"
