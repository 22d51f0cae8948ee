#!/usr/bin/env bash
# The build refuses an #include of a higher layer of src/ (each layer sees
# only the include folders of the layers it links). What it cannot see is a
# forward declaration of a class of a higher layer, which lets a lower layer
# hold pointers up the stack, or a relative include that walks around the
# include folders. This check finds both.
#   tests/layers_check.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src"
layers=(wire platform rules player match online ui app)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }

status=0
for layer in */; do
  layer=${layer%/}
  [ "$(rank "$layer")" -ge 0 ] || { echo "src/$layer is no layer of ${layers[*]}: add it to CMakeLists.txt and here"; status=1; }
done

if grep -rnE '#include "\.\./' . ; then
  echo "relative includes walk around the layers' include folders"
  status=1
fi

# Where each class or struct is defined: "name layer".
defined=$(grep -rhoE '^(class|struct) [A-Za-z_][A-Za-z0-9_]*( final)? *(:[^;]*)?\{' --include=*.h --include=*.cpp --with-filename . \
  | sed -E 's#^\./([a-z]+)/[^:]*:(class|struct) ([A-Za-z0-9_]+).*#\3 \1#' | sort -u)

while IFS=: read -r file line text; do
  layer=${file#./}
  layer=${layer%%/*}
  name=$(sed -E 's/^ *(class|struct) ([A-Za-z0-9_]+);.*/\2/' <<<"$text")
  # A template's primary declaration, specialised below it, is no class.
  [ "$line" -gt 1 ] && sed -n "$((line - 1))p" "$file" | grep -q '^ *template *<' && continue
  for home in $(awk -v n="$name" '$1 == n { print $2 }' <<<"$defined"); do
    if [ "$(rank "$home")" -gt "$(rank "$layer")" ]; then
      echo "src/${file#./}:$line forward-declares $name, a class of the higher layer $home"
      status=1
    fi
  done
  if [ -z "$(awk -v n="$name" '$1 == n' <<<"$defined")" ]; then
    echo "src/${file#./}:$line forward-declares $name, which no file of src/ defines"
    status=1
  fi
done < <(grep -rnE '^ *(class|struct) [A-Za-z_][A-Za-z0-9_]*;' --include=*.h --include=*.cpp . || true)

[ "$status" -eq 0 ] && echo "layers: no include or forward declaration goes up"
exit "$status"
