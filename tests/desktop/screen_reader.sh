#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A desktop with the Orca screen reader for the tests that listen to it, kept in STATE (a
# folder of its own, also its home): Xvfb, openbox, a session bus with accessibility turned
# on as a desktop turns it on, the accessibility bus, speech-dispatcher speaking into ALSA's
# null device (with no sound device at all, speech stalls), and Orca writing its debug log
# a line at a time, as it speaks, not in blocks. Every tool's home, configuration, state and
# data folders lie in STATE; the sockets lie in a short private folder under /tmp
# (STATE/runtime names it), which stop removes.
# Usage: screen_reader.sh start|stop STATE
#   STATE/display holds the X display, STATE/bus-address the session bus's address and
#   STATE/orca-debug.log Orca's log, whose "SPEECH OUTPUT:" lines are what it says.
set -euo pipefail
usage="usage: screen_reader.sh start|stop STATE"
command=${1:?$usage}
state=${2:?$usage}

bed="screen reader"
source "$(dirname "$0")/processes.sh"

# In the order they go: the last started first.
processes="orca speech-dispatcher at-spi-bus openbox dbus xvfb"

case $command in
start)
    for name in $processes; do stop_process "$name"; done
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "$bed: another Orca of this user runs; it is left alone, and Orca's test cannot run beside it" >&2
        exit 1
    fi
    remove_runtime
    rm -rf "$state"
    mkdir -p "$state/config/speech-dispatcher"
    make_runtime
    export HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_STATE_HOME="$state/state" \
        XDG_DATA_HOME="$state/data" XDG_CACHE_HOME="$state/cache"
    printf '%s\n' 'pcm.!default { type null }' 'ctl.!default { type hw card 0 }' >"$state/.asoundrc"
    printf '%s\n' 'AudioOutputMethod "alsa"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
        'DefaultModule espeak-ng' 'DefaultLanguage "ru"' >"$state/config/speech-dispatcher/speechd.conf"

    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$state/display-number" </dev/null >"$state/xvfb.log" 2>&1 &
    record_pid xvfb $!
    wait_for 20 "Xvfb" test -s "$state/display-number"
    export DISPLAY=":$(cat "$state/display-number")"
    wait_for 20 "Xvfb on $DISPLAY" xdpyinfo
    launch openbox openbox
    wait_for 15 "openbox" sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"

    DBUS_SESSION_BUS_ADDRESS=$(dbus_address "$runtime/bus")
    export DBUS_SESSION_BUS_ADDRESS
    launch dbus dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile
    wait_for 10 "the session bus" test -S "$runtime/bus"
    # What a desktop's accessibility switch sets; the accessibility bus then tells programs.
    gsettings set org.gnome.desktop.interface toolkit-accessibility true
    launch at-spi-bus /usr/libexec/at-spi-bus-launcher --launch-immediately
    wait_for 15 "the accessibility bus" sh -c "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | grep -q unix"

    launch speech-dispatcher speech-dispatcher --run-single --timeout 0
    wait_for 15 "speech-dispatcher" test -S "$runtime/speech-dispatcher/speechd.sock"

    # Orca runs the user's customizations at its start, after it has opened its log. Without
    # key echo: echoing the key that opened a window, Orca takes that window's focused control
    # as already said, and then does not say it.
    mkdir -p "$state/data/orca"
    printf '%s\n' 'import orca.debug' 'orca.debug.debugFile.reconfigure(line_buffering=True)' \
        'import orca.settings' 'orca.settings.enableKeyEcho = False' >"$state/data/orca/orca-customizations.py"
    # Orca speaks in the fixtures' locale, whose words the test reads; and it is not told to
    # replace another Orca, which would end the user's own screen reader.
    launch orca orca --debug-file="$state/orca-debug.log"
    wait_for 30 "Orca" grep -aq "SPEECH OUTPUT: 'Screen reader on.'" "$state/orca-debug.log"
    echo "$DISPLAY" >"$state/display"
    echo "$DBUS_SESSION_BUS_ADDRESS" >"$state/bus-address"
    echo "screen reader up: Orca on $DISPLAY, its log in $state/orca-debug.log"
    ;;
stop)
    for name in $processes; do stop_process "$name"; done
    remove_runtime
    echo "screen reader stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
