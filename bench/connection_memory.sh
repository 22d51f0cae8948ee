#!/usr/bin/env bash
# What one WebSocket connection costs parvanta-server in memory: at rest
# after its hello, and after it has sent one frame far over the message
# limit (60 KiB, refused, still under the stream's 64 KiB bound). Opens N
# connections from one process, reads the server's resident size and
# parvanta_read_buffer_bytes at each step, and prints the cost per
# connection. The server runs with its defaults except the per-address cap,
# raised to N.
#
# Run by hand, not in CI:
#   bench/connection_memory.sh build [--connections N] [--server PATH]
set -euo pipefail

build=build
connections=500
server_bin=
[[ $# -gt 0 && $1 != -* ]] && { build=$1; shift; }
while [[ $# -gt 0 ]]; do
  case $1 in
    --connections) connections=$2; shift 2 ;;
    --server) server_bin=$2; shift 2 ;;
    *) echo "connection_memory: unknown argument '$1' (see the head of $0)" >&2; exit 2 ;;
  esac
done
[[ -n $server_bin ]] || server_bin=$build/server/parvanta-server
[[ -x $server_bin ]] || { echo "connection_memory: $server_bin not built" >&2; exit 2; }
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d)
server_pid=
trap '[[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
"$server_bin" --host 127.0.0.1 --port 0 --threads 2 --log-level warn \
  --max-connections-per-address "$((connections + 8))" >"$work/out" 2>"$work/log" &
server_pid=$!
for _ in $(seq 100); do grep -q 'listening port=' "$work/out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$work/out")

python3 - "$port" "$server_pid" "$connections" <<'PY'
import base64, os, socket, sys, time, urllib.request

port, pid, count = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])

def rss_kb():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])

def read_buffers():
    text = urllib.request.urlopen(f"http://127.0.0.1:{port}/metrics").read().decode()
    for line in text.splitlines():
        if line.startswith("parvanta_read_buffer_bytes "):
            return int(line.split()[1])
    return None  # a server without the gauge

def frame(payload):
    data = payload.encode()
    mask = os.urandom(4)
    n = len(data)
    head = bytes([0x81])
    if n < 126: head += bytes([0x80 | n])
    elif n < 65536: head += bytes([0x80 | 126]) + n.to_bytes(2, "big")
    else: head += bytes([0x80 | 127]) + n.to_bytes(8, "big")
    key = int.from_bytes((mask * (n // 4 + 1))[:n], "big")
    masked = (int.from_bytes(data, "big") ^ key).to_bytes(n, "big") if n else b""
    return head + mask + masked

def read_frame(s):
    def exact(k):
        out = b""
        while len(out) < k:
            chunk = s.recv(k - len(out))
            if not chunk: raise EOFError
            out += chunk
        return out
    b0, b1 = exact(2)
    n = b1 & 0x7F
    if n == 126: n = int.from_bytes(exact(2), "big")
    elif n == 127: n = int.from_bytes(exact(8), "big")
    return exact(n)

def connect(i):
    s = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    reply = b""
    while b"\r\n\r\n" not in reply: reply += s.recv(4096)
    s.sendall(frame('{"op":"hello","v":1,"userId":"m-%d","nick":"M%d","gameVersion":"1"}' % (i, i)))
    read_frame(s)  # welcome
    return s

def settle():
    time.sleep(0.5)
    return rss_kb(), read_buffers()

base_rss, base_buffers = settle()
clients = [connect(i) for i in range(count)]
idle_rss, idle_buffers = settle()
big = '{"op":"ping","t":1,"pad":"' + "x" * (60 * 1024 - 28) + '"}'
for s in clients:
    s.sendall(frame(big))
    read_frame(s)  # the error refusing it
after_rss, after_buffers = settle()

def per(a, b): return (a - b) * 1024 / count
print(f"connections={count} server_rss_kB: before={base_rss} idle={idle_rss} after_60KiB_frame={after_rss}")
print(f"per connection, bytes: idle={per(idle_rss, base_rss):.0f} after_60KiB_frame={per(after_rss, base_rss):.0f}")
if idle_buffers is not None:
    print(f"read buffers, bytes per connection: idle={(idle_buffers - base_buffers) / count:.0f} "
          f"after_60KiB_frame={(after_buffers - base_buffers) / count:.0f}")
else:
    print("read buffers: this server has no parvanta_read_buffer_bytes")
for s in clients: s.close()
PY
