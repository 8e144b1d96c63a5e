#!/usr/bin/env bash
# xclip reading a 4000 x 3000 picture that the paint program's clipboard
# layer offers as image/png, against ImageMagick writing the same picture as
# PNG. Runs in its own X server.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
serve=$build/bench/tools/clipboard_serve
for tool in xvfb-run xclip hyperfine convert; do
  command -v $tool >/dev/null || { echo "xclip_png: $tool missing, skipped"; exit 0; }
done
[ -x "$serve" ] || { echo "xclip_png: $serve not built, skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/run.sh" <<INNER
set -eu
"$serve" "$work/pic.ppm" > "$work/serve.out" &
pid=\$!
for i in \$(seq 100); do grep -q ready "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
hyperfine --warmup 1 --runs 5 --export-markdown "$work/result.md" \
  -n "xclip -o image/png" "xclip -selection clipboard -t image/png -o > $work/out.png" \
  -n "convert to PNG" "convert $work/pic.ppm $work/im.png"
kill \$pid
INNER
xvfb-run -a -s "-screen 0 640x480x24" bash "$work/run.sh"
cat "$work/result.md"
