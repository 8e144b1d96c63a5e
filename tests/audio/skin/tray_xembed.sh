#!/bin/bash
# skindemo's notification-area icon in a real XEmbed tray (trayer) on a
# private X server: embedded with its tooltip, gone after DeleteIcon and
# after the object is destroyed; without a tray, "tray: none".
set -u
demo="$1"
command -v xvfb-run >/dev/null && command -v trayer >/dev/null && command -v xwininfo >/dev/null || {
    echo "xvfb-run, trayer and xwininfo are needed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/run.sh" <<'INNER'
#!/bin/bash
demo="$1"; out="$2"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
# No tray yet: the icon is refused.
"$demo" --seconds 1 >"$out/none.txt" 2>/dev/null
trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 24 >/dev/null 2>&1 &
tp=$!
for i in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -qi 'panel' && break
    sleep 0.1
done
coproc DEMO { "$demo" --tray-cycle 2>/dev/null; }
id=""
parent_of() { xwininfo -tree -id "$1" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'; }
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
while IFS= read -r line <&"${DEMO[0]}"; do
    echo "$line" >>"$out/log.txt"
    case "$line" in
    "tray window: "*)
        id=${line#tray window: }
        p=$(parent_of "$id")
        echo "parent $p root $root" >>"$out/log.txt"
        [ -n "$p" ] && [ "$p" != "$root" ] && echo embedded >>"$out/result.txt"
        ;;
    "tray tooltip: "*) echo "tip ${line#tray tooltip: }" >>"$out/result.txt" ;;
    "tray: deleted")
        sleep 0.5
        if [ -z "$(parent_of "$id")" ] || [ "$(parent_of "$id")" = "$root" ]; then echo deleted-gone >>"$out/result.txt"; fi
        ;;
    "tray window again: "*)
        id2=${line#tray window again: }
        p=$(parent_of "$id2")
        [ -n "$p" ] && [ "$p" != "$root" ] && echo embedded-again >>"$out/result.txt"
        ;;
    "tray: destroyed")
        sleep 0.5
        p=$(parent_of "$id2")
        if [ -z "$p" ] || [ "$p" = "$root" ]; then echo destroyed-gone >>"$out/result.txt"; fi
        ;;
    esac
done
kill $tp 2>/dev/null
wait 2>/dev/null
INNER
chmod +x "$work/run.sh"
timeout 60 xvfb-run -a "$work/run.sh" "$demo" "$work"
cat "$work/log.txt" 2>/dev/null
echo "--- result"
cat "$work/result.txt" 2>/dev/null
fail=0
grep -qx 'tray: none' "$work/none.txt" || { echo "FAIL: without a tray ShowIcon must say none"; fail=1; }
grep -qx 'embedded' "$work/result.txt" || { echo "FAIL: the icon was not embedded"; fail=1; }
grep -qx 'tip Skin demo' "$work/result.txt" || { echo "FAIL: tooltip"; fail=1; }
grep -qx 'deleted-gone' "$work/result.txt" || { echo "FAIL: icon left after DeleteIcon"; fail=1; }
grep -qx 'embedded-again' "$work/result.txt" || { echo "FAIL: the icon was not shown again"; fail=1; }
grep -qx 'destroyed-gone' "$work/result.txt" || { echo "FAIL: icon left after destruction"; fail=1; }
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
