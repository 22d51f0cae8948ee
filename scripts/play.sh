#!/usr/bin/env bash
# Sets the machine up, builds parvanta-server and the browser client, and
# serves the game: open the printed address in a browser. Ctrl-C stops it.
#
#   bash scripts/play.sh [--host ADDRESS] [PORT]    # default 127.0.0.1 8080
#   PARVANTA_HOST=0.0.0.0 bash scripts/play.sh      # reachable from a phone on the same network
#   bash scripts/play.sh --headless [SIM FLAGS]     # one headless match, printed as text
#
# PARVANTA_WEB_DIST=DIR serves an already built client folder instead of
# building one (the folder must hold index.html).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi

play_headless() {
  bash scripts/setup.sh
  if ! compgen -G "tools/sim/*.cpp" >/dev/null; then
    echo "play: parvanta-sim is not part of this checkout yet (no sources under tools/sim/)." >&2
    exit 1
  fi
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" --target parvanta-sim
  exec build/parvanta-sim play --seats 4 --mode classic --course "$@"
}

host=${PARVANTA_HOST:-127.0.0.1}
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) shift; play_headless "$@" ;;
    --host)
      [ $# -ge 2 ] || { echo "play: --host needs an address" >&2; exit 2; }
      host=$2; shift 2 ;;
    -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *[!0-9]*|'') echo "play: unknown argument \"$1\" (a port number, --host ADDRESS or --headless)" >&2; exit 2 ;;
    *) port=$1; shift ;;
  esac
done

bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target parvanta-server

dist=${PARVANTA_WEB_DIST:-}
if [ -z "$dist" ]; then
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DPARVANTA_WASM_TESTS=OFF >/dev/null
  # Every generator lists its targets' folders here.
  if ! grep -q '/parvanta-web\.dir$' build-wasm/CMakeFiles/TargetDirectories.txt 2>/dev/null; then
    echo "play: this checkout has no browser client yet (no CMake target parvanta-web in build-wasm)." >&2
    echo "play: 'bash scripts/play.sh --headless' plays a match as text; PARVANTA_WEB_DIST=DIR serves a built client." >&2
    exit 1
  fi
  cmake --build build-wasm -j"$jobs" --target parvanta-web parvanta-web-assets
  dist=build-wasm/web/dist
fi
if [ ! -f "$dist/index.html" ]; then
  echo "play: $dist has no index.html; nothing to serve." >&2
  exit 1
fi

# The server says "listening port=N" on stdout once it accepts connections;
# its log goes to stderr, straight to the terminal. It runs in a session of
# its own so that Ctrl-C reaches it once, passed on by this script: a second
# SIGINT arriving from the terminal while it exits would kill it midway.
fifo=$(mktemp -u "${TMPDIR:-/tmp}/parvanta-play.XXXXXX")
mkfifo "$fifo"
setsid build/server/parvanta-server --host "$host" --port "$port" --web "$dist" >"$fifo" &
server=$!
exec 3<"$fifo"
rm -f "$fifo"

interrupted=0
trap 'interrupted=1; kill -INT "$server" 2>/dev/null || true' INT TERM HUP
trap 'kill -INT "$server" 2>/dev/null || true' EXIT

listening=""
while IFS= read -r -t 30 line <&3; do
  case "$line" in
    "listening port="*) listening=${line#listening port=}; break ;;
  esac
done
if [ -z "$listening" ]; then
  echo "play: parvanta-server did not start (see its log above)." >&2
  kill -INT "$server" 2>/dev/null || true
  wait "$server" || true
  exit 1
fi

url_host() {
  case "$1" in
    *:*) echo "[$1]" ;;
    *) echo "$1" ;;
  esac
}

# The addresses other machines reach this one at, loopback and link-local
# left out; IPv6 ones only when the server listens on IPv6 ("::").
lan_addresses() {
  { hostname -I 2>/dev/null || ip -o addr show scope global 2>/dev/null | awk '{ sub("/.*", "", $4); print $4 }'; } |
    tr ' ' '\n' | grep -v -e '^$' -e '^127\.' -e '^::1$' -e '^fe80:' | { [ "$1" = "::" ] && cat || grep -v ':'; } || true
}

case "$host" in
  0.0.0.0|::)
    echo "Parvanta is running: open http://127.0.0.1:$listening/"
    lan=$(lan_addresses "$host")
    if [ -n "$lan" ]; then
      for address in $lan; do echo "On a phone on the same network: open http://$(url_host "$address"):$listening/"; done
    else
      echo "No network address found for a phone to use; is this machine on a network?"
    fi ;;
  *) echo "Parvanta is running: open http://$(url_host "$host"):$listening/" ;;
esac
echo "Ctrl-C stops the server."

# A trapped signal ends `wait` early, with 128 + the signal, whether or not
# the server is gone yet: wait again for the server's own status.
while :; do
  interrupted=0
  if wait "$server"; then status=0; else status=$?; fi
  [ "$interrupted" -eq 1 ] || break
done
exit "$status"
