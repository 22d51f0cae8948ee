#!/usr/bin/env bash
# Runs the browser tests: a real parvanta-server serving the built client,
# driven in Debian's Chromium through playwright-core.
#
#   tests/browser/run.sh <parvanta-server binary> <client dist folder> [test files...]
#
# Screenshots of every test's last state, page logs and server logs land in
# build/browser-artifacts/ (PARVANTA_BROWSER_ARTIFACTS overrides). As root,
# where unshare works, everything runs in a network namespace of its own
# that reaches nothing outside the machine (see loopback_only.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -lt 2 ]; then
  sed -n '5p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
server=$(realpath "$1")
dist=$(realpath "$2")
shift 2
[ -x "$server" ] || { echo "browser tests: $server is not an executable parvanta-server" >&2; exit 2; }
[ -f "$dist/index.html" ] || { echo "browser tests: $dist holds no index.html (build parvanta-web-assets first)" >&2; exit 2; }
[ -x /usr/bin/chromium ] || { echo "browser tests: /usr/bin/chromium is missing (scripts/setup.sh installs it)" >&2; exit 2; }

cd "$here"
# The npm cache serves a second run without the registry.
npm ci --prefer-offline --no-audit --no-fund --loglevel=error

export PARVANTA_SERVER="$server" PARVANTA_WEB_DIST="$dist"
export PARVANTA_BROWSER_ARTIFACTS=${PARVANTA_BROWSER_ARTIFACTS:-$(realpath -m "$here/../../build/browser-artifacts")}
rm -rf "$PARVANTA_BROWSER_ARTIFACTS"
mkdir -p "$PARVANTA_BROWSER_ARTIFACTS"

# One file at a time: each file starts its own server and browser, and the
# machine is shared.
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then tests=(*.test.js); fi
suite=(node --test --test-concurrency=1 --test-reporter=spec "${tests[@]}")

status=0
if [ "$(id -u)" -eq 0 ] && unshare --net "$here/loopback_only.sh" true 2>/dev/null; then
  echo "browser tests: loopback only (unshare --net)"
  unshare --net "$here/loopback_only.sh" "${suite[@]}" || status=$?
else
  echo "browser tests: running without a network namespace of their own (not root, or unshare or a tap device is not allowed)"
  "${suite[@]}" || status=$?
fi
echo "browser tests: artifacts in $PARVANTA_BROWSER_ARTIFACTS"
exit "$status"
