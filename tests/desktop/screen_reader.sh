#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A desktop with the Orca screen reader for the tests that listen to it, kept in STATE (a
# folder of its own): Xvfb, openbox, a session bus with accessibility turned
# on as a desktop turns it on, the accessibility bus, speech-dispatcher speaking into ALSA's
# null device (with no sound device at all, speech stalls), and Orca writing its debug log
# a line at a time, as it speaks, not in blocks. The steps and the state folder's layout are
# processes.sh's.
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
    stop_processes $processes
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "$bed: another Orca of this user runs; it is left alone, and Orca's test cannot run beside it" >&2
        exit 1
    fi
    fresh_state
    printf '%s\n' 'pcm.!default { type null }' 'ctl.!default { type hw card 0 }' >"$HOME/.asoundrc"
    mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
    printf '%s\n' 'AudioOutputMethod "alsa"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
        'DefaultModule espeak-ng' 'DefaultLanguage "ru"' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"

    start_x_server xvfb Xvfb -screen 0 1280x1024x24
    start_openbox
    start_session_bus
    # What a desktop's accessibility switch sets; the accessibility bus then tells programs.
    gsettings set org.gnome.desktop.interface toolkit-accessibility true
    launch at-spi-bus /usr/libexec/at-spi-bus-launcher --launch-immediately
    # Asked of the bus, as gnome.sh does, so that the bus starts no second launcher.
    wait_for 15 "the accessibility bus" sh -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q true"

    launch speech-dispatcher speech-dispatcher --run-single --timeout 0
    wait_for 15 "speech-dispatcher" test -S "$runtime/speech-dispatcher/speechd.sock"

    # Orca runs the user's customizations at its start, after it has opened its log. Without
    # key echo: echoing the key that opened a window, Orca takes that window's focused control
    # as already said, and then does not say it.
    mkdir -p "$XDG_DATA_HOME/orca"
    printf '%s\n' 'import orca.debug' 'orca.debug.debugFile.reconfigure(line_buffering=True)' \
        'import orca.settings' 'orca.settings.enableKeyEcho = False' >"$XDG_DATA_HOME/orca/orca-customizations.py"
    # Orca speaks in the fixtures' locale, whose words the test reads; and it is not told to
    # replace another Orca, which would end the user's own screen reader.
    launch orca orca --debug-file="$state/orca-debug.log"
    wait_for 30 "Orca" grep -aq "SPEECH OUTPUT: 'Screen reader on.'" "$state/orca-debug.log"
    echo "$DISPLAY" >"$state/display"
    echo "$DBUS_SESSION_BUS_ADDRESS" >"$state/bus-address"
    echo "screen reader up: Orca on $DISPLAY, its log in $state/orca-debug.log"
    ;;
stop)
    stop_processes $processes
    remove_runtime
    verify_nothing_left
    echo "screen reader stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
