#!/usr/bin/env bash
# Extracting a 74-minute one-track disc image (CUE/BIN) to WAV through the
# engine's CD stream (audiodecode cd:IMAGE:0) next to bchunk -w on the same
# image. Limit: 1.5 x, on the fastest of each command's runs.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool=$build/bin/audiodecode
[ -x "$tool" ] || { echo "audiodecode not built: $tool" >&2; exit 1; }
command -v bchunk >/dev/null || { echo "bchunk missing (scripts/bench-packages.txt)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# 74 minutes = 333,000 sectors of 2352 bytes: 16-bit little-endian stereo.
sox -n -r 44100 -c 2 -b 16 -e signed-integer -L -t raw disc.bin synth 4440 sine 220-3520 sine 440 vol 0.4
printf 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' > disc.cue

hyperfine -N --warmup 1 --min-runs 5 --style basic --export-json cd.json \
  -n engine "$tool cd:disc.cue:0 a.wav" -n "bchunk -w" "bchunk -w disc.bin disc.cue b"

python3 - cd.json 1.5 <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))["results"]
ours, theirs = data[0]["min"], data[1]["min"]
ratio = ours / theirs
ok = ratio <= float(sys.argv[2])
print(f"cd-extract: fastest run engine {ours*1000:.1f} ms, bchunk {theirs*1000:.1f} ms "
      f"(means {data[0]['mean']*1000:.1f} / {data[1]['mean']*1000:.1f} ms), ratio {ratio:.3f} "
      f"(limit {sys.argv[2]}) {'ok' if ok else 'OVER'}")
sys.exit(0 if ok else 1)
PY
