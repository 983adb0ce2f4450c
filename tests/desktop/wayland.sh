#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A native Wayland desktop for the tests that need one, kept in STATE (a folder of its
# own): sway on its headless back end, with no input devices but the ones its clients make,
# and with Xwayland for X11 programs. sway will not run as root, so it runs as "nobody",
# in a folder of its own under /tmp (STATE/sway-folder names it), which that user can reach
# wherever STATE lies. The steps and the state folder's layout are processes.sh's.
# Usage: wayland.sh start|stop STATE
#   STATE/wayland holds the compositor's socket, STATE/swaysock its command socket and
#   STATE/x11-display the display of its Xwayland.
set -euo pipefail
usage="usage: wayland.sh start|stop STATE"
command=${1:?$usage}
state=${2:?$usage}
user=nobody

bed=wayland
source "$(dirname "$0")/processes.sh"

stop_sway() {
    stop_process sway
    remove_folder_named sway-folder zurbaty-wayland
}

case $command in
start)
    stop_sway
    fresh_state
    sway_folder=$(mktemp -d /tmp/zurbaty-wayland.XXXXXX)
    echo "$sway_folder" >"$state/sway-folder"
    chmod 755 "$sway_folder"
    mkdir "$sway_folder/runtime"
    chown "$user:" "$sway_folder/runtime"
    chmod 700 "$sway_folder/runtime"
    # Xwayland's display is known once sway runs: sway hands it to what it starts. Xwayland
    # serves its own user only, and the tests run as root. Started on demand (sway's default),
    # it ends once its last client has gone, and the next one meets a new server that serves
    # nobody else: so it is started at once and kept.
    {
        echo "output HEADLESS-1 mode 1280x1024"
        echo "xwayland force"
        echo "exec sh -c 'xhost +si:localuser:root && echo \"\$DISPLAY\" >$sway_folder/runtime/x11-display'"
    } >"$sway_folder/sway.config"
    launch sway setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
        env -i PATH=/usr/bin:/bin HOME="$sway_folder/runtime" XDG_RUNTIME_DIR="$sway_folder/runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$sway_folder/sway.config"
    wait_for 20 "sway" sh -c "ls $sway_folder/runtime/sway-ipc.*.sock"
    wait_for 20 "Xwayland's display" test -s "$sway_folder/runtime/x11-display"
    ls "$sway_folder"/runtime/sway-ipc.*.sock >"$state/swaysock"
    find "$sway_folder/runtime" -maxdepth 1 -name 'wayland-*' -type s | head -n 1 >"$state/wayland"
    cp "$sway_folder/runtime/x11-display" "$state/x11-display"
    echo "wayland up: sway at $(cat "$state/wayland"), Xwayland on $(cat "$state/x11-display")"
    ;;
stop)
    stop_sway
    remove_runtime
    verify_nothing_left
    echo "wayland stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
