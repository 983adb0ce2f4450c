#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# labwc, the desktop of Raspberry Pi OS, for the tests that need it, kept in STATE (a folder of
# its own): on wlroots' headless back end, with no input devices but the ones its clients make,
# in its built-in settings but for the placement of new windows, its default written down. The
# tests read and drive it as a task bar and a mouse do (tests/desktop/wlroots_seat.h). The
# steps and the state folder's layout are processes.sh's.
# Usage: labwc.sh start|stop STATE
#   STATE/desktop says "labwc"; STATE/environment holds the variables that the session gives
#   the programs it starts.
set -euo pipefail
usage="usage: labwc.sh start|stop STATE"
command=${1:?$usage}
state=${2:?$usage}

bed=labwc
source "$(dirname "$0")/processes.sh"

case $command in
start)
    fresh_state labwc
    mkdir -p "$XDG_CONFIG_HOME/labwc"
    cat >"$XDG_CONFIG_HOME/labwc/rc.xml" <<SETTINGS
<?xml version="1.0"?>
<labwc_config>
  <placement><policy>center</policy></placement>
</labwc_config>
SETTINGS
    launch labwc env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        XDG_CURRENT_DESKTOP=labwc:wlroots labwc
    wait_for 20 "labwc" test -S "$runtime/wayland-0"
    {
        echo "WAYLAND_DISPLAY=$runtime/wayland-0"
        echo "XDG_SESSION_TYPE=wayland"
        echo "XDG_CURRENT_DESKTOP=labwc:wlroots"
    } >"$state/environment"
    echo labwc >"$state/desktop"
    echo "labwc up: $(labwc --version), at $runtime/wayland-0"
    ;;
stop)
    stop_process labwc
    remove_runtime
    verify_nothing_left
    echo "labwc stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
