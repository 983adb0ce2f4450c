#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the bitmap loader and the rules decoder for SECONDS each (default 60), starting
# from the committed corpus. Fails when a fuzzer fails in any way: a crash, a leak, a
# time-out, running out of memory, or not starting at all. Usage: scripts/fuzz.sh [SECONDS]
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
    # Each run starts with no artifacts, so an old one neither fails nor hides this run.
    artifacts="$build/artifacts-$target"
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$artifacts"
    cp -n "$root/tests/fuzz/corpus/$target/"* "$corpus/"
    echo "== fuzz_$target for ${seconds}s"
    log="$build/fuzz_$target.log"
    status=0
    # Leaks too: the readers run without a window, so no library cache needs suppressing.
    (cd "$build" && ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen \
        "./fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus") >"$log" 2>&1 || status=$?
    grep -E 'stat::number_of_executed_units|stat::peak_rss|Done' "$log" || true
    found=$(ls -A "$artifacts")
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        echo "fuzz_$target failed (exit status $status${found:+, artifacts: $found in $artifacts}):"
        tail -n 40 "$log"
        exit 1
    fi
done
