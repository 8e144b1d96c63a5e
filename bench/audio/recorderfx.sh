#!/usr/bin/env bash
# The recorder's effect chain and WAV writer through recorderfx on 60 s of
# 44.1 kHz stereo, beside sox in the same run:
#   all four effects vs sox gain, echos, phaser and seven equalizer bands:
#     <= 1.0 x sox and >= 100 x real time;
#   IMA ADPCM writing vs sox -e ima-adpcm: <= 1.0 x;
#   16-bit PCM writing vs a plain write of the same bytes (dd, 10240-byte
#     blocks): <= 1.2 x.
# On the fastest of each command's runs.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool=$build/bin/recorderfx
[ -x "$tool" ] || { echo "recorderfx not built: $tool" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
sox -n -r 44100 -c 2 -b 16 in.wav synth 60 pinknoise sine 440 remix 1,2 2,1 vol 0.3

eq=""
soxeq=""
band=0
for f in 80 191 455 1084 2586 6165 14700; do
  g=$(( (band % 3) * 3 - 3 ))
  eq="$eq --eq $band:$g"
  soxeq="$soxeq equalizer $f 1.3034o $g"
  band=$((band + 1))
done
runs="-N --warmup 2 --min-runs 10 --style basic"
hyperfine $runs --export-json fx.json \
  -n recorderfx "$tool in.wav a.wav --effects 15 --amplify 3 --echo 100:0.4 --phaser 1:1:0.5:1:4:100$eq" \
  -n sox "sox in.wav b.wav gain 3 echos 1 1 100 0.4 phaser 1 1 3 0.5 1 -s$soxeq"
hyperfine $runs --export-json ima.json \
  -n recorderfx "$tool in.wav a.wav --format 17" -n "sox ima-adpcm" "sox in.wav -e ima-adpcm b.wav"
hyperfine $runs --export-json pcm.json \
  -n recorderfx "$tool in.wav a.wav" -n "plain write" "dd if=in.wav of=b.wav bs=10240 status=none"

status=0
for pair in "fx.json 1.00 effects" "ima.json 1.00 ima-adpcm-write" "pcm.json 1.20 pcm-write"; do
  set -- $pair
  python3 - "$1" "$2" "$3" <<'PY' || status=1
import json, sys
data = json.load(open(sys.argv[1]))["results"]
ours, theirs = data[0]["min"], data[1]["min"]
ratio = ours / theirs
ok = ratio <= float(sys.argv[2])
extra = ""
if sys.argv[3] == "effects":
    speed = 60.0 / ours
    extra = f", {speed:.0f} x real time (limit 100)"
    ok = ok and speed >= 100
print(f"{sys.argv[3]}: fastest run recorderfx {ours*1000:.1f} ms, reference {theirs*1000:.1f} ms, "
      f"ratio {ratio:.3f} (limit {sys.argv[2]}){extra} {'ok' if ok else 'OVER'}")
sys.exit(0 if ok else 1)
PY
done
exit $status
