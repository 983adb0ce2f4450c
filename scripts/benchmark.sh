#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds optimised and prints the benchmark's figures: start-up against a bare Qt window,
# memory, idle CPU, a new game and a move. Runs offscreen with silent audio in a temporary
# copy of data/, and the first new game also on a private PulseAudio server.
# Usage: scripts/benchmark.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" pulseaudio pulseaudio-utils
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
cmake --build "$build" --target benchmark startup_probe floor_probe -j"$(nproc)" >&2
work=$(mktemp -d)
sound="$work/sound"
trap 'bash "$root/tests/desktop/desktop.sh" stop "$sound" >&2; rm -rf "$work"' EXIT
bash "$root/tests/desktop/desktop.sh" sound-start "$sound" pulseaudio >&2
cp "$root/data/"* "$work/"
cd "$work"
ZURBATY_BENCH_PULSE_SERVER=$(cat "$sound/sound-server") QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/benchmark" "$@" 2>/dev/null
