#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds optimised and prints the benchmark's figures: start-up against a bare Qt window,
# memory, idle CPU, a new game and a move. Runs offscreen with silent audio in a temporary
# copy of data/, and the first new game also on a private PulseAudio server.
# With --desktops: start-up on the GNOME and KDE test desktops instead (tests/desktop/), to
# the first showing of the window by the desktop, the game against the bare window natively.
# Usage: scripts/benchmark.sh [--desktops] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
desktops=false
if [ "${1:-}" = --desktops ]; then
    desktops=true
    shift
fi
source "$root/scripts/packages.sh"
build="$root/build-bench"
work=$(mktemp -d)
if $desktops; then
    bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >&2
    cmake --build "$build" --target startup_probe floor_probe desktop_startup zurbaty menu_icons -j"$(nproc)" >&2
    trap 'for desktop in gnome kde; do [ ! -d "$work/$desktop" ] || bash "$root/tests/desktop/$desktop.sh" stop "$work/$desktop" >&2; done; rm -rf "$work"' EXIT
    mkdir "$work/data"
    cp "$root/data/"* "$work/data/"
    for desktop in gnome kde; do
        up=$(bash "$root/tests/desktop/$desktop.sh" start "$work/$desktop" "$build")
        echo "$up" >&2
        echo "on $(echo "$up" | sed -n 's/^[a-z]* up: \([^,]*\),.*/\1/p'), Qt $(qtpaths6 --qt-version):"
        (cd "$work/data" && "$build/tests/desktop_startup" "$work/$desktop" "$build" "${1:-12}")
        bash "$root/tests/desktop/$desktop.sh" stop "$work/$desktop" >&2
        rm -rf "${work:?}/$desktop"
    done
    exit 0
fi
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" pulseaudio pulseaudio-utils
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
cmake --build "$build" --target benchmark startup_probe floor_probe -j"$(nproc)" >&2
sound="$work/sound"
trap 'bash "$root/tests/desktop/desktop.sh" stop "$sound" >&2; rm -rf "$work"' EXIT
bash "$root/tests/desktop/desktop.sh" sound-start "$sound" pulseaudio >&2
cp "$root/data/"* "$work/"
cd "$work"
ZURBATY_BENCH_PULSE_SERVER=$(cat "$sound/sound-server") QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/benchmark" "$@" 2>/dev/null
