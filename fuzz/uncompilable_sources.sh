#!/usr/bin/env bash
# Prints each given source file that the given compiler cannot compile, one
# per line as "<file>\t<its first error>", so that the fuzz build can leave
# out the targets that need it and say why instead of failing as a whole.
# Usage: uncompilable_sources.sh <c++ compiler> <source root> <file>...
# Syntax checks only, six at a time.
set -uo pipefail
compiler=$1
root=$2
shift 2
check() {
  local errors
  if ! errors=$("$compiler" -std=c++20 -fsyntax-only -I"$root/src" -I"$root/tests" -I"$root" "$1" 2>&1); then
    printf '%s\t%s\n' "$1" "$(grep -m1 'error:' <<<"$errors" | sed "s|^$root/||")"
  fi
}
export -f check
export compiler root
printf '%s\0' "$@" | xargs -0 -n1 -P6 bash -c 'check "$0"'
