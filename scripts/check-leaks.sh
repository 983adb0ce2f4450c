#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a scripted session (start-up, games of every kind, every window, shutdown) under
# valgrind's memcheck in a temporary copy of data/; fails on any memory error or on any
# block definitely lost. With --planted the session leaks a block of its own on purpose, and
# the check passes only when it fails on that block: the suppressions of the libraries' own
# blocks hide none of ours. Usage: scripts/check-leaks.sh [--planted] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
planted=false
if [ "${1:-}" = --planted ]; then
    planted=true
    shift
fi
build=$(realpath "${1:-$root/build}")
cmake --build "$build" --target session -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/"* "$work/"
cd "$work"
status=0
ZURBATY_PLANT_LEAK=$($planted && echo 1 || true) QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    valgrind --leak-check=full --show-leak-kinds=definite --suppressions="$root/scripts/qt-leaks.supp" \
    --errors-for-leak-kinds=definite --error-exitcode=1 --num-callers=30 \
    "$build/tests/session" > valgrind.log 2>&1 || status=$?
if $planted; then
    if [ $status -ne 0 ] && grep -q plantLeak valgrind.log; then
        echo "the planted leak was found:"
        grep -E 'definitely lost' valgrind.log | sed 's/^==[0-9]*== *//'
        exit 0
    fi
    cat valgrind.log
    echo "leak check missed the planted leak"
    exit 1
fi
[ $status -eq 0 ] || { cat valgrind.log; echo "leak check failed"; exit 1; }
grep -E 'definitely lost|ERROR SUMMARY' valgrind.log | sed 's/^==[0-9]*== *//'
