#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a scripted session (start-up, games of every kind, every window, shutdown) under
# valgrind's memcheck in a temporary copy of data/; fails on any memory error or on any
# block definitely lost. Usage: scripts/check-leaks.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target session -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/"* "$work/"
cd "$work"
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy valgrind --leak-check=full --show-leak-kinds=definite --suppressions="$root/scripts/qt-leaks.supp" \
    --errors-for-leak-kinds=definite --error-exitcode=1 --num-callers=30 \
    "$build/tests/session" > valgrind.log 2>&1 || { cat valgrind.log; echo "leak check failed"; exit 1; }
grep -E 'definitely lost|ERROR SUMMARY' valgrind.log | sed 's/^==[0-9]*== *//'
