#!/usr/bin/env bash
# CPU seconds of the player window (audioplay: the real Form1 on the real
# engine) playing a 60 s MP3 to a null sink with the visualisation on, per
# style, next to mpg123 playing the same file to the same server in the
# same run. Limit: at most 3 x mpg123's CPU time, per style.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ORVANE_BUILD_DIR:-$root/build}
tool=$build/bin/audioplay
[ -x "$tool" ] || { echo "audioplay not built: $tool" >&2; exit 1; }
seconds=${ORVANE_BENCH_SECONDS:-60}
work=$(mktemp -d)
server=$("$root/scripts/test-services" start "$work/pulse")
trap '"$root/scripts/test-services" stop "$work/pulse"; rm -rf "$work"' EXIT
cd "$work"
sox -n -r 44100 -c 2 -b 16 in.wav synth "$seconds" sine 220-3520 sine 440 remix 1,2 2,1 vol 0.4
lame --quiet -b 192 in.wav in.mp3
export PULSE_SERVER=$server XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
export ORVANE_AUDIO_SINK=pulse:orvane_null

cpu() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{r.ru_utime + r.ru_stime:.3f}")
PY
}

ref=$(cpu mpg123 -q -o pulse -a orvane_null in.mp3)
echo "mpg123: ${ref} s CPU for ${seconds} s of sound"
status=0
for style in 1 2 3 4 5; do
  ours=$(cpu "$tool" --vis "$style" in.mp3 "$seconds")
  python3 - "$style" "$ours" "$ref" <<'PY' || status=1
import sys
style, ours, ref = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
ratio = ours / ref if ref > 0 else float("inf")
ok = ratio <= 3.0
print(f"style {style}: audioplay {ours:.3f} s CPU, mpg123 {ref:.3f} s, ratio {ratio:.2f} (limit 3) {'ok' if ok else 'OVER'}")
sys.exit(0 if ok else 1)
PY
done
exit $status
