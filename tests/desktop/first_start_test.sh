#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as the first program of a GNOME session, whose shell starts Xwayland only when the
# first X11 program connects (gnome.sh --user-manager): its window comes up, through the Xwayland
# that it had started; and the desktop's stop leaves no process and no cgroup of it behind.
# Skipped (77) without root or a cgroup2 hierarchy, which the user manager needs.
# Usage: first_start_test.sh BUILD DATA
set -euo pipefail
build=${1:?usage: first_start_test.sh BUILD DATA}
data=${2:?usage: first_start_test.sh BUILD DATA}
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" != 0 ] || ! findmnt -n -t cgroup2 >/dev/null; then
    echo "skipped: a user manager of the test's own needs root and a cgroup2 hierarchy"
    exit 77
fi
state="$build/tests/gnome-first-start"
bed="first-start test"
source "$here/processes.sh"
play=$(mktemp -d /tmp/zurbaty-first-start.XXXXXX)
trap 'stop_process game; bash "$here/gnome.sh" stop "$state" >/dev/null || true; rm -rf "$play"' EXIT
bash "$here/gnome.sh" start "$state" "$build" --user-manager
use_home
use_runtime
while IFS= read -r variable; do export "${variable?}"; done <"$state/environment"

# Whether the desktop shows a window of the game.
shown() {
    gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval \
        "zurbatyDriver.windows($(cut -d' ' -f1 "$state/game.pid"))" | grep -q 'title'
}

if runs_marked Xwayland; then
    echo "Xwayland ran before any X11 program: this is not a session's first start" >&2
    exit 1
fi
cp "$data"/* "$play/"
# The game chooses its platform as in a session.
(cd "$play" && launch game env -u QT_QPA_PLATFORM SDL_AUDIODRIVER=dummy "$build/zurbaty")
wait_for 30 "the game's window" shown
runs_marked Xwayland || {
    echo "the game's window came up, but not through Xwayland" >&2
    exit 1
}
echo "the game's window came up through the Xwayland it started"

cgroup=$(cat "$state/cgroup")
stop_process game
trap 'rm -rf "$play"' EXIT
bash "$here/gnome.sh" stop "$state"
if [ -e "$cgroup" ]; then
    echo "the desktop's cgroup is still there: $cgroup" >&2
    exit 1
fi
echo "nothing of the desktop left"
