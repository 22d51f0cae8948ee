#!/usr/bin/env bash
# Exercises parvanta-sim's command line as a user would type it.
# Usage: tests/sim_cli.sh PATH-TO-parvanta-sim
set -euo pipefail

sim=${1:?usage: $0 PATH-TO-parvanta-sim}

if ! "$sim" --help >/dev/null; then
  echo "sim-cli: '$sim --help' failed" >&2
  exit 1
fi
echo "sim-cli: ok"
