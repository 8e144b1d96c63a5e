#!/bin/sh
# Builds the RTF reader's libFuzzer target with clang, AddressSanitizer and
# coverage in its own build folder, then runs it for a bounded time on the
# hand-written fixtures as seeds. Usage: fuzz.sh [SECONDS] (default 60).
set -eu
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${ORVANE_FUZZ_BUILD:-$src/build-richtext-fuzz}
seconds=${1:-60}
if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is not installed" >&2
    exit 1
fi
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANE_ASAN=ON -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target rtf_reader_fuzz -j 6
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$src"/tests/fixtures/richtext/*.rtf "$corpus"/
cd "$build"
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen \
    "$build/tests/bin/rtf_reader_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 "$corpus"
