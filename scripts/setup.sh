#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Parvanta.
# A second run finds everything in place and returns without touching apt.
set -euo pipefail

# A new build dependency goes here, so that a fresh machine (and CI on one)
# gets it too: whatever was installed by hand is gone on a new machine.
# libboost-dev: parvanta-server and parvanta-load (Asio and Beast, headers only).
# libsqlite3-dev: parvanta-server's social services keep their database in SQLite.
# librsvg2-bin: rsvg-convert, for web/tools/make-icon-pngs.sh (the app's PNG icons).
# zopfli: the smaller .gz copies of the browser client (web/stage.sh; gzip -9 without it).
# clang, libclang-rt-14-dev: the second compiler (scripts/test.sh builds the
# unit tests with it) and the fuzz targets (libFuzzer and the sanitizer runtimes).
# chromium, npm, iproute2: the browser tests (playwright-core from npm drives
# Debian's Chromium, in a network namespace that reaches only this machine).
# libhiredis-dev, redis-server: several server processes share rooms through
# Redis (hiredis is the server's client; the network tests start a redis-server).
PACKAGES=(build-essential cmake clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libboost-dev libsqlite3-dev emscripten nodejs librsvg2-bin zopfli chromium iproute2)
PACKAGES+=(libhiredis-dev redis-server)
COMMANDS=(g++ clang++ make cmake node npm em++ emcmake chromium)
# esbuild: the browser client's modules minified (web/stage.sh; served as written without it).
PACKAGES+=(esbuild)
# Debian's nodejs comes without npm, which is a package of its own; a nodejs
# built elsewhere brings npm along and conflicts with Debian's.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(npm); fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  case "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" in
    *" ok installed") ;;
    *) missing+=("$pkg") ;;
  esac
done
for cmd in "${COMMANDS[@]}"; do
  if ! command -v "$cmd" >/dev/null 2>&1; then
    missing+=("command:$cmd")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: missing ${missing[*]}; installing with apt-get"

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: not root and no sudo; install as root: apt-get install -y ${PACKAGES[*]}" >&2
  exit 1
fi

# Another apt run (unattended upgrades, a second terminal) may hold the
# lock: wait for it instead of failing. dpkg's own lock has a timeout
# option; the lists lock taken by 'update' does not, so retry on it too.
apt_get() {
  local log deadline=$((SECONDS + 1800))
  log=$(mktemp)
  while true; do
    local rc=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1 | tee "$log" || rc=$?
    if [ "$rc" -eq 0 ]; then
      rm -f "$log"
      return 0
    fi
    if grep -q -i "could not get lock\|unable to lock" "$log" && [ $SECONDS -lt $deadline ]; then
      echo "setup: apt is busy in another process; waiting"
      sleep 5
      continue
    fi
    rm -f "$log"
    return 1
  done
}

apt_get update
apt_get install -y "${PACKAGES[@]}"
echo "setup: done"
