# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that play the installed game: an X server of the test's own, the game
# started there as its menu entry starts it, and what the test sees of its windows.
set -euo pipefail
# The X server's abstract socket is the network namespace's: where the test may, it runs in a
# namespace of its own (as root, or in a user namespace as the same user), so that no other X
# server on the machine (a testbed that shares the host's network) takes its display or its
# clients. autopkgtest's unshare runner lets only root make one.
if [ -z "${ZURBATY_OWN_NETWORK:-}" ]; then
    for isolation in "--net" "--user --map-current-user --net"; do
        # shellcheck disable=SC2086 # the options are words
        if unshare $isolation true 2>/dev/null; then
            echo "in a network namespace of its own (unshare $isolation)"
            ZURBATY_OWN_NETWORK=1 exec unshare $isolation "$0" "$@"
        fi
    done
fi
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

# The game runs as a player does, not as root: as autopkgtest's normal user when the test is
# root for its namespace. setpriv starts it in its own place, so that its PID is the game's.
player=()
if [ "$(id -u)" -eq 0 ] && [ -n "${AUTOPKGTEST_NORMAL_USER:-}" ]; then
    player=(setpriv --reuid="$AUTOPKGTEST_NORMAL_USER" --regid="$(id -g "$AUTOPKGTEST_NORMAL_USER")" --init-groups
            env HOME="$(getent passwd "$AUTOPKGTEST_NORMAL_USER" | cut -d: -f6)" USER="$AUTOPKGTEST_NORMAL_USER")
fi
sound="$work/sound"
mkdir -p "$sound"
[ ${#player[@]} -eq 0 ] || chown "$AUTOPKGTEST_NORMAL_USER" "$sound"

# start_game FOLDER: the installed program, in FOLDER, its sound written to $sound/music.raw.
start_game() {
    (cd "$1" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound/music.raw" exec "${player[@]}" "$program" 2>&1) &
    game=$!
}

# windows TITLE: the game's shown windows of that title. xdotool reads the titles in its
# locale's encoding, and the test's may be C.
windows() { LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$game" --name "^$1\$" 2>/dev/null || true; }

# wait_for TITLE [SECONDS]: a window of that title shows; its id is then in $window.
wait_for() {
    local limit=$((${2:-30} * 10))
    for _ in $(seq "$limit"); do
        if ! kill -0 "$game" 2>/dev/null; then
            local status=0
            wait "$game" || status=$?
            echo "error: the game ended, status $status, while waiting for \"$1\""
            exit 1
        fi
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
