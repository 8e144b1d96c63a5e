#!/usr/bin/env bash
# The terminator's walk over the process list with 1000 extra sleeping
# processes, next to pgrep -x -u for the same name in the same run. The name
# matches nothing, so every run walks the same list. Limit: 2 x on the
# fastest of each command's runs.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool=$build/bin/terminatebyexe
[ -x "$tool" ] || { echo "terminatebyexe not built: $tool" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 1000); do
  sleep 600 &
  pids+=($!)
done
name=nosuchprogram.exe
hyperfine -N -i --warmup 3 --min-runs 30 --style basic --export-json "$work/t.json" \
  -n terminatebyexe "$tool $name" -n "pgrep -x -u" "pgrep -x -u $(id -u) $name"
python3 - "$work/t.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))["results"]
ours, theirs = data[0]["min"], data[1]["min"]
ratio = ours / theirs
ok = ratio <= 2.0
print(f"terminatebyexe: fastest run {ours*1000:.2f} ms, pgrep {theirs*1000:.2f} ms "
      f"(means {data[0]['mean']*1000:.2f} / {data[1]['mean']*1000:.2f} ms), ratio {ratio:.3f} (limit 2.0) "
      f"{'ok' if ok else 'OVER'}")
sys.exit(0 if ok else 1)
PY
