#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs the whole test suite through CTest, then again with
# AddressSanitizer and UndefinedBehaviorSanitizer (but for the Wayland, GNOME, KDE and
# screen-reader desktops); then a short fuzz of the file readers
# and a leak check of a scripted session under valgrind; then the test desktops from a copy of
# the work tree under a Cyrillic path with spaces, in a Russian locale; last, lintian on the
# Debian package.
# With --once: the suite once, then the test desktops and lintian; no sanitizer pass, fuzzing or
# leak check, which test our own code the same on every release (a second release's check).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
once=false
case ${1:-} in
--once) once=true ;;
"") ;;
*) echo "usage: scripts/test.sh [--once]" >&2; exit 2 ;;
esac
source "$root/scripts/packages.sh"
source "$root/scripts/test-lock.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)
# What the tests counted and measured: CTest keeps a passing test's output to its log.
measured() { grep -h '^QINFO' "$1/Testing/Temporary/LastTest.log" | sed 's/^QINFO *: *//' || true; }
# CTest in BUILD with ENVIRONMENT...; when a test fails, its failed checks come last, where a
# reader of the log's end (CI's summary) sees them.
run_tests() {
    local build=$1 select=()
    shift
    [ "${1:-}" = "--exclude" ] && { select=(-E "$2"); shift 2; }
    (cd "$build" && with_test_lock env "$@" ctest --output-on-failure -j"$jobs" "${select[@]}") && return
    # An unexpected pass (XPASS) fails its test too: a check marked as failing that now holds.
    echo "failed checks:"
    grep -h -A1 -E '^FAIL!|^XPASS|Received signal|Assertion .* failed' "$build/Testing/Temporary/LastTest.log" | head -n 40
    return 1
}

echo "== tests"
cmake -S "$root" -B "$root/build" -DBUILD_TESTING=ON -DZURBATY_DESKTOP_TESTS=ON
cmake --build "$root/build" -j"$jobs"
run_tests "$root/build"
measured "$root/build"

# Root reached by su or sudo has the supplementary group root, which CI's root lacks.
if [ "$(id -u)" = 0 ]; then
    echo "== the quick tests as root reached by su"
    su root -s /bin/bash -c 'cd "$1" && ctest --output-on-failure -L offscreen -j"$2"' -- - "$root/build" "$jobs"
fi

if ! $once; then
    echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S "$root" -B "$root/build-sanitize" -DZURBATY_SANITIZE=ON -DBUILD_TESTING=ON -DZURBATY_DESKTOP_TESTS=ON
    cmake --build "$root/build-sanitize" -j"$jobs"
    # Leaks are the valgrind check's job: Qt and fontconfig keep caches until exit. The
    # Wayland, GNOME, KDE and screen-reader tests are left out, to keep CI within its time: they
    # drive the same windows as the offscreen tests and the openbox desktop, which stay.
    run_tests "$root/build-sanitize" --exclude 'wayland|gnome|kde|screen_reader' \
        ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    measured "$root/build-sanitize"

    echo "== fuzzing"
    bash "$root/scripts/fuzz.sh" 30

    echo "== leak check"
    bash "$root/scripts/check-leaks.sh" "$root/build"
    bash "$root/scripts/check-leaks.sh" --planted "$root/build"
fi

echo "== test desktops from a folder of Cyrillic letters and spaces, in ru_RU.UTF-8"
bash "$root/scripts/check-any-folder.sh"

echo "== Debian package"
bash "$root/scripts/check-package.sh"
