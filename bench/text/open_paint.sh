#!/usr/bin/env bash
# Opening a 5 MB RTF document until its first paint (text_open_bench, as
# textorvane) against LibreOffice converting the same file to text, one run
# each; ours also at 1 and 2.5 MB to show it grows linearly.
set -euo pipefail
build=${ORVANE_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
tool="$build/bin/text_open_bench"
[ -x "$tool" ] || { echo "text_open_bench is not built"; exit 1; }
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is missing"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# A document of paragraphs with bold, italic and coloured runs.
make_rtf() {
  python3 - "$1" "$2" <<'PY'
import sys
target, size = sys.argv[1], int(float(sys.argv[2]) * 1024 * 1024)
head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}" \
       "{\\colortbl;\\red200\\green0\\blue0;}\n"
words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
parts, n, i = [head], len(head), 0
while n < size:
    w = [words[(i + k) % len(words)] for k in range(40)]
    p = "\\pard\\f0\\fs20 " + " ".join(w[:10]) + " {\\b " + " ".join(w[10:15]) + "} " \
        + " ".join(w[15:25]) + " {\\i\\cf1 " + " ".join(w[25:30]) + "} {\\f1 " + " ".join(w[30:]) + "}\\par\n"
    parts.append(p)
    n += len(p)
    i += 1
parts.append("}\n")
open(target, "w").write("".join(parts))
PY
}
for mb in 1 2.5 5; do make_rtf "$work/doc$mb.rtf" "$mb"; done
"$tool" "$work/doc5.rtf" # one check that it opens at all
# LibreOffice's first start in a new profile sets the profile up: not part of the measure.
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to txt --outdir "$work/warm" "$work/doc1.rtf" >/dev/null 2>&1

hyperfine -N --runs 1 --export-json "$work/open.json" \
  -n ours-1MB "$tool $work/doc1.rtf" \
  -n ours-2.5MB "$tool $work/doc2.5.rtf" \
  -n ours-5MB "$tool $work/doc5.rtf" \
  -n soffice-5MB "soffice -env:UserInstallation=file://$work/profile --headless --convert-to txt:Text\\ (encoded):UTF8 --outdir $work/out $work/doc5.rtf" \
  >/dev/null
python3 - "$work/open.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
for k, v in r.items():
    print(f"{k:<12} {v*1000:9.1f} ms")
ratio = r["ours-5MB"] / r["soffice-5MB"]
print(f"ratio ours/soffice at 5 MB: {ratio:.2f} (target below 1)")
print(f"growth 1 -> 5 MB: {r['ours-5MB'] / r['ours-1MB']:.2f} x for 5 x the size")
sys.exit(0 if ratio < 1 else 1)
PY
