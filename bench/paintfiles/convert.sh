#!/usr/bin/env bash
# PNG save, PNG load and JPEG save (quality 90) of a 4000 x 3000 photo-like
# picture: our file code against ImageMagick's convert, same files, same run.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool="$build/bin/paintfiles_convert"
[ -x "$tool" ] || { echo "paintfiles_convert is not built"; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is missing"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" photo "$work/photo.bmp" 4000 3000
"$tool" bmp2png "$work/photo.bmp" "$work/photo.png"
runs=${PAINTFILES_RUNS:-5}
status=0
compare() {
  local name=$1 ours=$2 theirs=$3
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/$name.json" \
    -n ours "$ours" -n convert "$theirs" >/dev/null
  python3 - "$work/$name.json" "$name" <<'PY' || status=1
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
ratio = r["ours"] / r["convert"]
print(f"{sys.argv[2]:<10} ours {r['ours']*1000:8.1f} ms   convert {r['convert']*1000:8.1f} ms   ratio {ratio:5.2f}  (limit 1.20)")
sys.exit(0 if ratio <= 1.2 else 1)
PY
}
compare png-save "$tool bmp2png $work/photo.bmp $work/ours.png" "convert $work/photo.bmp $work/theirs.png"
compare png-load "$tool png2bmp $work/photo.png $work/ours.bmp" "convert $work/photo.png BMP3:$work/theirs.bmp"
compare jpeg-q90 "$tool bmp2jpg $work/photo.bmp $work/ours.jpg 90" "convert $work/photo.bmp -quality 90 $work/theirs.jpg"
ls -l "$work"/ours.png "$work"/theirs.png "$work"/ours.jpg "$work"/theirs.jpg | awk '{print $5, $9}' | sed "s|$work/||"
exit $status
