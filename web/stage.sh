#!/usr/bin/env bash
# Puts the browser client's files in the dist folder beside the compiled
# parvanta.js/.wasm: the page, scripts, styles, art and manifest; stamps the
# service worker with a hash of everything it caches, so a new build replaces
# the old one on the next start; writes a .gz copy of every file that gzip
# makes smaller, for the server to send where the browser accepts it.
set -euo pipefail
src=$1
dist=$2
mkdir -p "$dist"
for item in index.html manifest.webmanifest js css art; do
  [ -e "$src/$item" ] && cp -R "$src/$item" "$dist/"
done
find "$dist" -name '*.gz' -delete

# Every file the service worker caches, relative to dist, sorted.
files=$(cd "$dist" && find . -type f ! -name sw.js ! -name '*.gz' | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$dist" && cat $files | sha256sum | cut -c1-16)
list=$(printf '%s\n' $files | sed 's/.*/  "&",/')
{
  printf 'const VERSION = "%s";\nconst FILES = [\n  "./",\n%s\n];\n' "$version" "$list"
  cat "$src/sw.js"
} > "$dist/sw.js"

find "$dist" -type f ! -name '*.gz' ! -name '*.png' | while read -r f; do
  gzip -9 -n -k -f "$f"
  if [ "$(stat -c %s "$f.gz")" -ge "$(stat -c %s "$f")" ]; then rm -f "$f.gz"; fi
done
echo "web client staged in $dist (version $version)"
