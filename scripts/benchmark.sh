#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds optimised and prints the benchmark's figures: start-up against a bare Qt window,
# memory, idle CPU, a new game and a move. Runs offscreen with silent audio in a temporary
# copy of data/, and the first new game also on a private PulseAudio server.
# With --desktops: start-up on the GNOME and KDE test desktops instead (tests/desktop/), to
# the first showing of the window by the desktop, the game against the bare window natively;
# then on GNOME the game as the first program of a session, once Xwayland is started on demand
# (a new GNOME session for each run, under a user manager of its own: needs root).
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

# Whether an Xwayland of the desktop in STATE runs.
xwayland_runs() {
    (state=$1 bed=benchmark && source "$root/tests/desktop/processes.sh" && runs_marked Xwayland)
}

# first_starts RUNS: the game's start-up as the first program of a new GNOME session, RUNS
# times (after one more whose figures are dropped, which fills the file cache).
first_starts() {
    local run state="$work/gnome" shown=() painted=() line
    for run in $(seq 0 "$1"); do
        if ! bash "$root/tests/desktop/gnome.sh" start "$state" "$build" --user-manager >&2; then
            echo "the first start of a GNOME session: not measured, its desktop did not start (see above)"
            return 0
        fi
        if xwayland_runs "$state"; then
            echo "the first start of a GNOME session: not measured, Xwayland ran before any X11 program"
            return 0
        fi
        line=$(cd "$work/data" && "$build/tests/desktop_startup" "$state" "$build" first)
        bash "$root/tests/desktop/gnome.sh" stop "$state" >&2
        [ "$run" = 0 ] && continue
        shown+=("$(sed -n 's/.*shown \([0-9]*\) ms.*/\1/p' <<<"$line")")
        painted+=("$(sed -n 's/.*painted \([0-9]*\) ms.*/\1/p' <<<"$line")")
    done
    rm -rf "$state"
    echo "the first start of a GNOME session, Xwayland started on demand: desktop's first showing" \
        "$(summary "${shown[@]}") ms, the game's first paint $(summary "${painted[@]}") ms, over $1 sessions"
}

# summary VALUE...: the median (min–max).
summary() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%d (%d–%d)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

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
    first_starts "${1:-12}"
    exit 0
fi
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${PLAY_PACKAGES[@]}" pulseaudio pulseaudio-utils
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
cmake --build "$build" --target benchmark startup_probe floor_probe -j"$(nproc)" >&2
sound="$work/sound"
trap 'bash "$root/tests/desktop/desktop.sh" stop "$sound" >&2; rm -rf "$work"' EXIT
bash "$root/tests/desktop/desktop.sh" sound-start "$sound" pulseaudio >&2
cp "$root/data/"* "$work/"
cd "$work"
ZURBATY_BENCH_PULSE_SERVER=$(cat "$sound/sound-server") QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/benchmark" "$@" 2>/dev/null
