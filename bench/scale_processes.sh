# Sourced by the benchmarks of several server processes (scale_out.sh,
# scale_soak.sh): free ports, the run's own redis-server, and the wait for
# a process to listen. The caller sets `work` (a scratch folder).

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Starts redis-server on cores $1, nothing kept on disk; sets redis_pid
# and redis_url once it is ready.
start_redis() {
  local port; port=$(free_port)
  taskset -c "$1" redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no >"$work/redis.log" 2>&1 &
  redis_pid=$!
  for _ in $(seq 50); do grep -q "Ready to accept" "$work/redis.log" && break; sleep 0.1; done
  grep -q "Ready to accept" "$work/redis.log" || { echo "${0##*/}: redis-server did not start:" >&2; cat "$work/redis.log" >&2; exit 1; }
  redis_url=redis://127.0.0.1:$port
}

# Waits until the server logging to $1 listens, or exits.
wait_listening() {
  for _ in $(seq 100); do grep -q "listening" "$1" && return; sleep 0.1; done
  echo "${0##*/}: parvanta-server did not start:" >&2; cat "$1" >&2; exit 1
}
