#!/bin/sh
# Builds the libFuzzer targets of the file readers and the audio stream with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer in their own build
# folder, makes their seeds, and runs each for a bounded time.
# Usage: fuzz.sh [SECONDS] [TARGET...]   (default 60 seconds, every target:
#   picture_loader load_png ini snapshot audio_stream)
# Each target runs forked and goes on after a finding; findings (crash-*,
# leak-*, timeout-*, oom-*) land in the run folder, which is printed at the
# end with each target's executions.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVANE_FUZZ_BUILD:-$src/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-picture_loader load_png ini snapshot audio_stream}
if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is not installed" >&2
    exit 1
fi
flags="-fsanitize=fuzzer-no-link,undefined -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANE_ASAN=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=undefined \
    -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=undefined >/dev/null
list=fuzz_seeds
for t in $targets; do list="$list fuzz_$t"; done
# shellcheck disable=SC2086
cmake --build "$build" --target $list -j "${ORVANE_JOBS:-4}"
run=${ORVANE_FUZZ_RUN:-$(mktemp -d "${TMPDIR:-/tmp}/orvane-fuzz.XXXXXX")}
QT_QPA_PLATFORM=offscreen "$build/tests/bin/fuzz_seeds" "$run/seeds"
status=0
for t in $targets; do
    mkdir -p "$run/$t/corpus" "$run/$t/findings"
    cp "$run/seeds/$t"/* "$run/$t/corpus/" 2>/dev/null || true
    # Qt and the codec libraries keep caches for the whole process.
    leaks=1
    [ "$t" = audio_stream ] && leaks=0
    (
        cd "$run/$t/findings"
        ASAN_OPTIONS=detect_leaks=$leaks:allocator_may_return_null=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
            "$build/tests/bin/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
            -rss_limit_mb=2048 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
            -artifact_prefix="$run/$t/findings/" "$run/$t/corpus" >"$run/$t/log.txt" 2>&1
    ) || status=1
    # Forked runs go on after a finding; the last progress line has the totals.
    execs=$(grep -E '^#[0-9]+:' "$run/$t/log.txt" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')
    found=$(find "$run/$t/findings" -type f -name '*-*' | wc -l)
    [ "$found" -eq 0 ] || status=1
    echo "fuzz_$t: ${execs:-?} executions, $found findings"
done
echo "fuzz.sh: runs and findings in $run"
exit $status
