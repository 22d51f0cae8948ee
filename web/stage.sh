#!/usr/bin/env bash
# Builds the browser client's dist folder afresh from the page, scripts,
# styles, art and manifest and the compiled parvanta.js/.wasm:
#   - the style sheets the page links go into the page itself (comments
#     dropped): a sheet of its own would be one more request that holds back
#     the first paint;
#   - the page's module and every module it imports, however deep, become
#     one minified file by esbuild where it is installed (scripts/setup.sh),
#     the modules loaded on demand minified files of their own, and the
#     style sheets minified; without it the modules are served as written,
#     each named in a modulepreload link;
#   - every script and the wasm gets its content's hash in its name
#     (parvanta.3f9c0a1b2c4d.wasm), and the art folder one hash of all its
#     pictures (art.3f9c0a1b2c4d/), and every file that names them is
#     rewritten to say so, so that the server can let browsers keep them for
#     good: a changed file is a new name;
#   - the service worker is stamped with a hash of everything it caches, so
#     a new build replaces the old one on the next start;
#   - a .gz copy of every file that gzip makes smaller, for the server to
#     send where the browser accepts it: made by zopfli where it is
#     installed (scripts/setup.sh), whose deflate streams are some 5 % smaller
#     than gzip -9's and read by every gzip reader, else by gzip -9;
#   - and a .br copy (Brotli at its best quality, by node's zlib) where it
#     is smaller still, for browsers that take Brotli: the wasm is some
#     15 % smaller than gzipped, most of the first load.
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
for item in index.html manifest.webmanifest store-catalogue.json servers.json js css art; do
  [ -e "$src/$item" ] && cp -R "$src/$item" "$work/"
done
cp "$core/parvanta.js" "$core/parvanta.wasm" "$work/"
cd "$work"

# A sheet's rules without comments: minified by esbuild where it is
# installed, else with each line's indent dropped.
minify_style() {
  if command -v esbuild >/dev/null 2>&1; then
    esbuild --minify --loader=css --log-level=warning < "$1"
  else
    perl -0pe 's{/\*.*?\*/}{}gs; s{^\s+}{}mg; s{\n+}{\n}g' "$1"
  fi
}

# <link rel="stylesheet" href="css/NAME.css"> -> <style>NAME.css's rules</style>.
# The rules name pictures relative to css/; the page is one folder up.
inline_styles() {
  local page=$1 out line sheet
  out=$(mktemp)
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^\<link\ rel=\"stylesheet\"\ href=\"(css/[^\"]+\.css)\"\>$ ]]; then
      sheet=${BASH_REMATCH[1]}
      [ -f "$sheet" ] || { echo "stage: the page links $sheet, which is not there" >&2; exit 1; }
      printf '<style>%s</style>\n' "$(minify_style "$sheet" | perl -0pe 's{url\((["\x27]?)\.\./}{url($1}g')"
    else
      printf '%s\n' "$line"
    fi
  done < "$page" > "$out"
  cat "$out" > "$page"
  rm -f "$out"
}
inline_styles index.html
grep -q 'rel="stylesheet"' index.html && { echo "stage: index.html links a style sheet not in css/" >&2; exit 1; }
rm -rf css

# The modules main.js imports, directly or through others (static imports
# only: a module loaded on demand stays on demand), as written.
imported_by() {
  sed -n 's/^import .* from "\.\/\([^"]*\.js\)";$/\1/p' "js/$1"
}
preloads=()
queue=(main.js)
while [ ${#queue[@]} -gt 0 ]; do
  module=${queue[0]}
  queue=("${queue[@]:1}")
  for next in $(imported_by "$module"); do
    [[ " ${preloads[*]-} " == *" $next "* ]] && continue
    preloads+=("$next")
    queue+=("$next")
  done
done
if command -v esbuild >/dev/null 2>&1; then
  # One file: main.js with every module it imports, minified. On a phone's
  # network each module was a request of its own, and a browser asks for
  # at most six at once from one server; the modules loaded on demand stay
  # files of their own (and import nothing the bundle holds).
  externals=()
  for module in $(sed -n 's/.*import("\.\/\([^"]*\.js\)").*/\1/p' js/*.js | sort -u); do
    externals+=("--external:./$module")
    [ -z "$(imported_by "$module")" ] || { echo "stage: $module, loaded on demand, imports other modules" >&2; exit 1; }
  done
  esbuild --bundle --format=esm --minify --target=es2022 --log-level=warning "${externals[@]+"${externals[@]}"}" \
    js/main.js --outfile=js/main.bundle.js
  for module in "${preloads[@]+"${preloads[@]}"}"; do rm "js/$module"; done
  mv js/main.bundle.js js/main.js
  for module in js/*.js; do
    [ "$module" = js/main.js ] && continue
    esbuild --minify --target=es2022 --log-level=warning "$module" --outfile="$module.min"
    mv "$module.min" "$module"
  done
else
  # Without esbuild the modules are served as written, each named in a
  # modulepreload link so that all are asked for at once rather than one
  # level of imports after another.
  links=""
  for module in "${preloads[@]+"${preloads[@]}"}"; do links+="<link rel=\"modulepreload\" href=\"js/$module\">\n"; done
  # Right before the page's module: the browser finds them as early.
  sed -i "s|^<script type=\"module\" src=\"js/main.js\" async></script>\$|${links}&|" index.html
  grep -q '^<link rel="modulepreload"' index.html || [ ${#preloads[@]} -eq 0 ] || { echo "stage: no place for the modulepreload links in index.html" >&2; exit 1; }
fi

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

# The art folder gets one hash of all its files, names and bytes, in its
# name (art.3f9c0a1b2c4d/), and the page, the manifest and the scripts name
# it so: the server lets browsers keep every picture for good, and a new
# build whose art did not change fetches none of it again (its worker's
# install finds the pictures in the browser's cache). One name for the
# folder rather than one per picture: the core names its pictures
# (avatar/basic/0), and a table of some 230 hashed names would travel with
# the first load. Before the scripts are stamped: their text changes here.
if [ -d art ]; then
  art_hash=$(cd art && find . -type f | LC_ALL=C sort | while read -r f; do printf '%s %s\n' "$f" "$(hash_of "$f")"; done |
    sha256sum | cut -c1-12)
  mv art "art.$art_hash"
  for referrer in index.html manifest.webmanifest js/*.js; do
    sed -i "s#\([(\"'\`]\)art/#\1art.$art_hash/#g" "$referrer"
    if grep -q "[(\"'\`]art/" "$referrer"; then echo "stage: $referrer still names art/" >&2; exit 1; fi
  done
fi

# The wasm first: the loader names it.
stamp parvanta.wasm "" parvanta.js index.html
stamp parvanta.js "" index.html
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
files=$(find . -type f ! -name '*.gz' ! -name '*.br' | sed 's|^\./||' | LC_ALL=C sort)
version=$(cat $files | sha256sum | cut -c1-16)
list=$(printf '%s\n' $files | sed 's/.*/  "&",/')
{
  printf 'const VERSION = "%s";\nconst FILES = [\n  "./",\n%s\n];\n' "$version" "$list"
  cat "$src/sw.js"
} > sw.js

compress() {
  if command -v zopfli >/dev/null 2>&1; then zopfli --i15 "$1"; else gzip -9 -n -k -f "$1"; fi
}
find . -type f ! -name '*.gz' ! -name '*.png' | while read -r f; do
  compress "$f"
  if [ "$(stat -c %s "$f.gz")" -ge "$(stat -c %s "$f")" ]; then rm -f "$f.gz"; fi
done
if command -v node >/dev/null 2>&1; then
  find . -type f ! -name '*.gz' ! -name '*.png' -print0 | node -e '
    const { readFileSync, writeFileSync, existsSync, statSync } = require("node:fs");
    const zlib = require("node:zlib");
    for (const file of readFileSync(0, "utf8").split("\0").filter(Boolean)) {
      const bytes = readFileSync(file);
      const packed = zlib.brotliCompressSync(bytes, { params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
      const rival = existsSync(`${file}.gz`) ? statSync(`${file}.gz`).size : bytes.length;
      if (packed.length < rival) writeFileSync(`${file}.br`, packed);
    }'
else
  echo "stage: no node here; no Brotli copies (browsers get gzip)" >&2
fi
cd /
rm -rf "$dist.old"
if [ -e "$dist" ]; then mv "$dist" "$dist.old"; fi
mv "$work" "$dist"
rm -rf "$dist.old"
echo "web client staged in $dist (version $version)"
