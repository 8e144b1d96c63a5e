#!/usr/bin/env bash
# Print preview of a generated 1 MB RTF (every page laid out, page 1 shown)
# against LibreOffice converting the same file to PDF, one run each; and the
# preview's peak memory for 2,000 pages against 20 (at most 1.5 x).
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool="$build/bin/text_preview_bench"
[ -x "$tool" ] || { echo "text_preview_bench is not built"; exit 1; }
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is missing"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TMPDIR="$work"

# RTF of `size` MB, or of `lines` lines (60 to an A4 page) when the second argument starts with "l".
make_rtf() {
  python3 - "$1" "$2" <<'PY'
import sys
target, amount = sys.argv[1], sys.argv[2]
head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n"
words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
parts, n, i = [head], len(head), 0
limit = int(amount[1:]) if amount.startswith("l") else int(float(amount) * 1024 * 1024)
while (i < limit) if amount.startswith("l") else (n < limit):
    p = "\\pard " + " ".join(words[(i + k) % len(words)] for k in range(9)) + " {\\b " + str(i) + "}\\par\n"
    parts.append(p)
    n += len(p)
    i += 1
parts.append("}\n")
open(target, "w").write("".join(parts))
PY
}
make_rtf "$work/doc1.rtf" 1
make_rtf "$work/p20.rtf" l1200
make_rtf "$work/p2000.rtf" l120000
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf --outdir "$work/warm" "$work/p20.rtf" >/dev/null 2>&1

hyperfine -N --runs 1 --export-json "$work/preview.json" \
  -n preview-1MB "$tool $work/doc1.rtf" \
  -n soffice-pdf-1MB "soffice -env:UserInstallation=file://$work/profile --headless --convert-to pdf --outdir $work/out $work/doc1.rtf" \
  >/dev/null
peak() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
out = subprocess.run(sys.argv[1:], capture_output=True, text=True, check=True).stdout.strip()
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, out)
PY
}
read -r small small_pages < <(peak "$tool" "$work/p20.rtf" | sed 's/pages //')
read -r large large_pages < <(peak "$tool" "$work/p2000.rtf" | sed 's/pages //')
python3 - "$work/preview.json" "$small" "$small_pages" "$large" "$large_pages" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
ratio = r["preview-1MB"] / r["soffice-pdf-1MB"]
print(f"preview 1 MB    {r['preview-1MB']*1000:9.1f} ms")
print(f"soffice pdf 1 MB {r['soffice-pdf-1MB']*1000:8.1f} ms")
print(f"ratio {ratio:.2f} (target below 1)")
small, large = int(sys.argv[2]), int(sys.argv[4])
mem = large / small
print(f"peak memory: {sys.argv[3]} pages {small/1024:.1f} MB, {sys.argv[5]} pages {large/1024:.1f} MB, ratio {mem:.2f} (at most 1.5)")
sys.exit(0 if ratio < 1 and mem <= 1.5 else 1)
PY
