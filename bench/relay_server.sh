# Sourced by the load benchmarks: the binaries of a build, and one
# parvanta-server at a time, started afresh for each run and stopped by
# pid. The caller sets `work` (a scratch folder) before stop_server's trap
# can run.

# Sets server_bin and load_bin from the build folder $1, or exits.
find_binaries() {
  server_bin=$1/server/parvanta-server
  [[ -x $server_bin ]] || server_bin=$1/parvanta-server
  load_bin=$1/parvanta-load
  local bin
  for bin in "$server_bin" "$load_bin"; do
    [[ -x $bin ]] || { echo "${0##*/}: $bin not built" >&2; exit 2; }
  done
}

server_pid=
stop_server() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

# Starts parvanta-server on cores $1 with its log in $2 and the flags that
# follow (--port 0 included); sets server_pid and port once it listens.
start_parvanta_server() {
  local cores=$1 log=$2; shift 2
  taskset -c "$cores" "$server_bin" "$@" >"$log" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$log" | head -1)
    [[ -n $port ]] && break; sleep 0.1
  done
  [[ -n $port ]] || { echo "${0##*/}: parvanta-server did not start:" >&2; cat "$log" >&2; exit 1; }
}

# The value of key $2 in a line of key=value fields $1.
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<" $1"; }
