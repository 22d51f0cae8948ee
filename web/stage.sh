#!/usr/bin/env bash
# Builds the browser client's dist folder afresh from the page, scripts,
# styles, art and manifest and the compiled parvanta.js/.wasm:
#   - every script, style and the wasm gets its content's hash in its name
#     (parvanta.3f9c0a1b2c4d.wasm), and every file that names it is
#     rewritten to say so, so that the server can let browsers keep them for
#     good: a changed file is a new name;
#   - the service worker is stamped with a hash of everything it caches, so
#     a new build replaces the old one on the next start;
#   - a .gz copy of every file that gzip makes smaller, for the server to
#     send where the browser accepts it.
#
#   stage.sh <web source folder> <dist folder> <folder of parvanta.js/.wasm>
set -euo pipefail
src=$(realpath "$1")
dist=$(realpath -m "$2")
core=$(realpath "$3")
[ -f "$core/parvanta.js" ] && [ -f "$core/parvanta.wasm" ] || { echo "stage: no parvanta.js/.wasm in $core" >&2; exit 1; }
# Built beside the old folder and swapped in at the end: a server serving
# dist meanwhile never finds it half made.
work="$dist.staging"
rm -rf "$work"
mkdir -p "$work"
for item in index.html manifest.webmanifest store-catalogue.json js css art; do
  [ -e "$src/$item" ] && cp -R "$src/$item" "$work/"
done
cp "$core/parvanta.js" "$core/parvanta.wasm" "$work/"
cd "$work"

hash_of() { sha256sum "$1" | cut -c1-12; }

# Renames `file` to its hashed name and rewrites the quoted references
# `"<prefix>name"` in the given files; prints the new name.
hashed=()
stamp() {
  local file=$1 prefix=$2
  shift 2
  local dir base stem ext name
  dir=$(dirname "$file")
  base=$(basename "$file")
  stem=${base%.*}
  ext=${base##*.}
  name="$stem.$(hash_of "$file").$ext"
  mv "$file" "$dir/$name"
  hashed+=("$dir/$name")
  local escaped=${base//./\\.}
  for referrer in "$@"; do
    if [ -f "$referrer" ]; then sed -i "s|\"$prefix$escaped\"|\"$prefix$name\"|g" "$referrer"; fi
  done
}

# The wasm first: the loader names it.
stamp parvanta.wasm "" parvanta.js index.html
stamp parvanta.js "" index.html
for style in css/*.css; do stamp "$style" "css/" index.html; done
# A module is stamped once every module it imports is: its text then holds
# their final names.
pending=(js/*.js)
while [ ${#pending[@]} -gt 0 ]; do
  progress=0
  rest=()
  for module in "${pending[@]}"; do
    waits=0
    for other in "${pending[@]}"; do
      [ "$other" != "$module" ] && grep -q "\"\./$(basename "$other")\"" "$module" && waits=1
    done
    if [ "$waits" -eq 1 ]; then rest+=("$module"); continue; fi
    stamp "$module" "./" js/*.js
    sed -i "s|\"js/$(basename "$module")\"|\"${hashed[-1]}\"|g" index.html
    progress=1
  done
  [ "$progress" -eq 1 ] || { echo "stage: the modules ${rest[*]} import each other" >&2; exit 1; }
  pending=("${rest[@]+"${rest[@]}"}")
done

# Every file the service worker caches, relative to dist, sorted.
files=$(find . -type f ! -name '*.gz' | sed 's|^\./||' | LC_ALL=C sort)
version=$(cat $files | sha256sum | cut -c1-16)
list=$(printf '%s\n' $files | sed 's/.*/  "&",/')
{
  printf 'const VERSION = "%s";\nconst FILES = [\n  "./",\n%s\n];\n' "$version" "$list"
  cat "$src/sw.js"
} > sw.js

find . -type f ! -name '*.gz' ! -name '*.png' | while read -r f; do
  gzip -9 -n -k -f "$f"
  if [ "$(stat -c %s "$f.gz")" -ge "$(stat -c %s "$f")" ]; then rm -f "$f.gz"; fi
done
cd /
rm -rf "$dist.old"
if [ -e "$dist" ]; then mv "$dist" "$dist.old"; fi
mv "$work" "$dist"
rm -rf "$dist.old"
echo "web client staged in $dist (version $version)"
