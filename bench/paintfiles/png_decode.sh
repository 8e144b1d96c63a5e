#!/usr/bin/env bash
# Opening a 4000 x 3000 photo-like PNG: the PNG reader's fast road against
# libpng's own (in process, alternating, medians of 7; target 0.5) and
# ImageMagick's `convert big.png null:` (whole process) in the same run, and
# the peak memory of LoadPNG against the picture's pixel bytes (target 1.2).
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool="$build/bin/paintfiles_convert"
[ -x "$tool" ] || { echo "paintfiles_convert is not built"; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is missing"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" photo "$work/photo.bmp" 4000 3000
"$tool" bmp2png "$work/photo.bmp" "$work/big.png"
echo "big.png: $(stat -c %s "$work/big.png") bytes"
"$tool" decode-png "$work/big.png" 7
hyperfine -N --warmup 1 --runs 7 --export-json "$work/convert.json" -n "convert null:" \
  "convert $work/big.png null:" -n "paintfiles_convert png-peak" "$tool png-peak $work/big.png" >/dev/null
python3 - "$work/convert.json" <<'PY'
import json, statistics, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command']:<30} median {statistics.median(r['times'])*1000:8.1f} ms (whole process)")
PY
"$tool" png-peak "$work/big.png"
