#!/usr/bin/env bash
# Fuzzes the bitmap loader and the rules decoder for SECONDS each (default 60), starting
# from the committed corpus; fails when a target crashes. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build="$root/build-fuzz"
CXX=clang++ cmake -S "$root" -B "$build" -DZURBATY_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$build" --target fuzz_bitmap fuzz_rules -j"$(nproc)"
for target in bitmap rules; do
    corpus="$build/corpus-$target"
    mkdir -p "$corpus"
    cp -n "$root/tests/fuzz/corpus/$target/"* "$corpus/"
    echo "== fuzz_$target for ${seconds}s"
    (cd "$build" && ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
        "./fuzz_$target" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 \
        -print_final_stats=1 "$corpus" 2>&1 | grep -E 'stat::number_of_executed_units|stat::peak_rss|Done|ERROR|SUMMARY|crash-' || true)
    # libFuzzer leaves a crash-* file behind for every crash it finds.
    if compgen -G "$build/crash-*" >/dev/null || compgen -G "$build/leak-*" >/dev/null; then
        echo "fuzz_$target found a crash: $(ls "$build"/crash-* "$build"/leak-* 2>/dev/null)"
        exit 1
    fi
done
