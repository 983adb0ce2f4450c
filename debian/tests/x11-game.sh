# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that play the installed game: an X server of the test's own, the game
# started there as its menu entry starts it, and what the test sees of its windows.
set -euo pipefail
work=${AUTOPKGTEST_TMP:-$(mktemp -d)}
entry=/usr/share/applications/org.zurbaty.zurbaty.desktop
program=$(sed -n 's/^Exec=//p' "$entry")
folder=$(sed -n 's/^Path=//p' "$entry")
server=""
game=""
finish() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
}
trap finish EXIT

start_x() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" &
    server=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    echo "X server on $DISPLAY"
}

# start_game FOLDER: the installed program, in FOLDER, its sound written to $work/music.raw.
start_game() {
    (cd "$1" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/music.raw" exec "$program") &
    game=$!
}

# windows TITLE: the game's shown windows of that title. xdotool reads the titles in its
# locale's encoding, and the test's may be C.
windows() { LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$game" --name "^$1\$" 2>/dev/null || true; }

# wait_for TITLE [SECONDS]: a window of that title shows; its id is then in $window.
wait_for() {
    local limit=$((${2:-30} * 10))
    for _ in $(seq "$limit"); do
        kill -0 "$game" 2>/dev/null || { echo "error: the game ended while waiting for \"$1\""; exit 1; }
        window=$(windows "$1" | head -n 1)
        [ -z "$window" ] || { echo "shown: \"$1\""; return 0; }
        sleep 0.1
    done
    echo "error: no window \"$1\" within ${2:-30} s"
    exit 1
}

# wait_gone WINDOW: the window is hidden or gone within 10 s.
wait_gone() {
    for _ in $(seq 100); do
        xdotool search --all --onlyvisible --pid "$game" --name . 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    echo "error: window $1 stayed"
    exit 1
}

# press WINDOW KEY: the key pressed once in that window, which is given the keyboard first: no
# window manager runs here to give it.
press() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers "$2"
}

# quit: Ctrl+V in the main window ends the game, which then exits with status 0.
quit() {
    local status=0
    press "$(windows "Зурбаты" | head -n 1)" ctrl+v
    wait "$game" || status=$?
    game=""
    [ $status -eq 0 ] || { echo "error: the game exited with status $status"; exit 1; }
    echo "the game ended, status 0"
}
