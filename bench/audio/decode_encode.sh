#!/usr/bin/env bash
# Decoding a 60 s MP3 and Ogg Vorbis file through the engine next to mpg123
# and oggdec, and converting a 60 s WAV to MP3 through the engine's encoder
# pipe next to lame alone. Limits: decode <= 1.1 x, pipe <= 1.05 x, on the
# fastest of each command's runs.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool=$build/bin/audiodecode
[ -x "$tool" ] || { echo "audiodecode not built: $tool" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
sox -n -r 44100 -c 2 -b 16 in.wav synth 60 sine 220-3520 sine 440 remix 1,2 2,1 vol 0.4
lame --quiet -b 192 in.wav in.mp3
oggenc -Q -b 160 in.wav -o in.ogg

runs="-N --warmup 2 --min-runs 15 --style basic"
hyperfine $runs --export-json mp3.json \
  -n engine "$tool in.mp3 a.wav" -n "mpg123 -w" "mpg123 -q -w b.wav in.mp3"
hyperfine $runs --export-json ogg.json \
  -n engine "$tool in.ogg a.wav" -n oggdec "oggdec -Q -o b.wav in.ogg"
hyperfine -N --warmup 1 --min-runs 8 --style basic --export-json pipe.json \
  -n "engine pipe" "$tool -b 192 in.wav a.mp3" -n "lame alone" "lame --quiet -b 192 in.wav b.mp3"

status=0
for pair in "mp3.json 1.10 mp3-decode" "ogg.json 1.10 ogg-decode" "pipe.json 1.05 wav-to-mp3"; do
  set -- $pair
  python3 - "$1" "$2" "$3" <<'PY' || status=1
import json, sys
data = json.load(open(sys.argv[1]))["results"]
# The fastest run is the least disturbed by other load on the machine.
ours, theirs = data[0]["min"], data[1]["min"]
ratio = ours / theirs
ok = ratio <= float(sys.argv[2])
print(f"{sys.argv[3]}: fastest run engine {ours*1000:.1f} ms, reference {theirs*1000:.1f} ms "
      f"(means {data[0]['mean']*1000:.1f} / {data[1]['mean']*1000:.1f} ms), ratio {ratio:.3f} "
      f"(limit {sys.argv[2]}) {'ok' if ok else 'OVER'}")
sys.exit(0 if ok else 1)
PY
done
exit $status
