#!/usr/bin/env bash
# audioconvert of a 60 s WAV to MP3, OGG, MP2 and WMA and of a 60 s MP3 to
# WAV, each next to its peer run alone on the same file in the same run:
# lame -b 160, oggenc -b 160, ffmpeg -c:a mp2, ffmpeg -c:a wmav2, mpg123 -w.
# The encoders run with the same options as the converter's command lines
# (their progress output included). Limit: 1.05 x the peer, on the fastest
# of each command's runs.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool=$build/bin/audioconvert
[ -x "$tool" ] || { echo "audioconvert not built: $tool" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The converter's log and data folder stay in the scratch folder.
export XDG_DATA_HOME=$work/data
sox -n -r 44100 -c 2 -b 16 in.wav synth 60 sine 220-3520 sine 440 remix 1,2 2,1 vol 0.4
lame --quiet -b 160 in.wav in.mp3

ff="ffmpeg -nostdin -loglevel error -y -i in.wav"
runs="-N --warmup 2 --min-runs 15 --style basic"
hyperfine $runs --export-json mp3.json \
  -n audioconvert "$tool in.wav a.mp3 mp3cbr 160" -n "lame alone" "lame -b 160 in.wav b.mp3"
hyperfine $runs --export-json ogg.json \
  -n audioconvert "$tool in.wav a.ogg ogg 160" -n "oggenc alone" "oggenc -b 160 in.wav -o b.ogg"
hyperfine $runs --export-json mp2.json \
  -n audioconvert "$tool in.wav a.mp2 mp2 160" -n "ffmpeg mp2" "$ff -c:a mp2 -b:a 160k b.mp2"
hyperfine $runs --export-json wma.json \
  -n audioconvert "$tool in.wav a.wma wma 128" -n "ffmpeg wmav2" "$ff -c:a wmav2 -b:a 128k b.wma"
hyperfine $runs --export-json wav.json \
  -n audioconvert "$tool in.mp3 a.wav wav" -n "mpg123 -w" "mpg123 -q -w b.wav in.mp3"

status=0
for pair in "mp3.json wav-to-mp3" "ogg.json wav-to-ogg" "mp2.json wav-to-mp2" "wma.json wav-to-wma" \
            "wav.json mp3-to-wav"; do
  set -- $pair
  python3 - "$1" 1.05 "$2" <<'PY' || status=1
import json, sys
data = json.load(open(sys.argv[1]))["results"]
# The fastest run is the least disturbed by other load on the machine.
ours, theirs = data[0]["min"], data[1]["min"]
ratio = ours / theirs
ok = ratio <= float(sys.argv[2])
print(f"{sys.argv[3]}: fastest run audioconvert {ours*1000:.1f} ms, {data[1]['command']} {theirs*1000:.1f} ms "
      f"(means {data[0]['mean']*1000:.1f} / {data[1]['mean']*1000:.1f} ms), ratio {ratio:.3f} "
      f"(limit {sys.argv[2]}) {'ok' if ok else 'OVER'}")
sys.exit(0 if ok else 1)
PY
done
exit $status
