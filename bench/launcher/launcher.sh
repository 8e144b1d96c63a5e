#!/usr/bin/env bash
# The launcher's network side against a local server only:
#  - netfetch of a 1 MiB file next to curl -s of the same address
#    (limit 1.2 x on the fastest run of each);
#  - process start to the window shown (Xvfb, median of 7) with an update
#    server that accepts and never answers, next to nothing listening
#    (limit 1.1 x).
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
netfetch=$build/bin/netfetch
launcher=$build/bin/orvanestudio
[ -x "$netfetch" ] && [ -x "$launcher" ] || { echo "netfetch or orvanestudio not built" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/www"
head -c 1048576 /dev/urandom > "$work/www/big.bin"
/usr/bin/python3 -u -c '
import functools, http.server, sys
class H(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(H, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
s.serve_forever()' "$work/www" > "$work/port" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(head -1 "$work/port")
url="http://127.0.0.1:$port/big.bin"
hyperfine -N --warmup 3 --min-runs 30 --style basic --export-json "$work/fetch.json" \
  -n netfetch "$netfetch $url --max 2000000" -n "curl -s" "curl -s -o /dev/null $url" >/dev/null
# netfetch prints the body: hyperfine sends it to /dev/null as it does curl's.

# Start-up: one server that never answers, one port with nothing listening.
/usr/bin/python3 -u -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
time.sleep(100000)' > "$work/silent.port" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/silent.port" ] && break; sleep 0.05; done
silent=$(head -1 "$work/silent.port")
closed=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
for kind in silent closed; do
  p=$silent; [ $kind = closed ] && p=$closed
  mkdir -p "$work/$kind/OrvaneStudio"
  printf '[Settings]\nUpdateBaseAddress=http://127.0.0.1:%s/\n' "$p" > "$work/$kind/OrvaneStudio/Orvane Studio 1.3.ini"
done

xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 - "$launcher" "$work" "$work/fetch.json" <<'PY'
import json, os, statistics, subprocess, sys, time
launcher, work, fetch_json = sys.argv[1:4]
def shown():
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvane Studio 1.3$"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.returncode == 0 and r.stdout.strip()
def start_time(kind):
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, kind))
    t0 = time.perf_counter()
    p = subprocess.Popen([launcher], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not shown():
            if time.perf_counter() - t0 > 30:
                raise SystemExit("the launcher window did not show")
            time.sleep(0.002)
        return time.perf_counter() - t0
    finally:
        p.terminate()
        p.wait()
times = {"silent": [], "closed": []}
start_time("closed")  # warm-up
for _ in range(7):
    for kind in ("silent", "closed"):
        times[kind].append(start_time(kind))
status = 0
data = json.load(open(fetch_json))["results"]
ours, theirs = data[0]["min"], data[1]["min"]
r = ours / theirs
ok = r <= 1.2
status |= not ok
print(f"netfetch 1 MiB: fastest run {ours*1000:.2f} ms, curl -s {theirs*1000:.2f} ms "
      f"(means {data[0]['mean']*1000:.2f} / {data[1]['mean']*1000:.2f} ms), ratio {r:.3f} (limit 1.2) {'ok' if ok else 'OVER'}")
ms, mc = statistics.median(times["silent"]), statistics.median(times["closed"])
r = ms / mc
ok = r <= 1.1
status |= not ok
print(f"start to window shown: median {ms*1000:.1f} ms with a server that never answers, {mc*1000:.1f} ms "
      f"with nothing listening, ratio {r:.3f} (limit 1.1) {'ok' if ok else 'OVER'}")
sys.exit(status)
PY
