#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A real desktop for the tests that need one, kept in STATE (a folder of its own):
# Xorg on the dummy video driver, whose keyboard map can be changed (Xvfb's cannot),
# openbox as the window manager, and a private sound server whose null sink "zurbaty"
# has a monitor to record: PulseAudio, or PipeWire with WirePlumber and pipewire-pulse on a
# session bus of their own. Every process is stopped by the PID it was started with.
# Usage: desktop.sh start|stop|sound-start|sound-stop STATE [pulseaudio|pipewire]
#   STATE/display holds the X display; STATE/pulse/native is the sound server's socket for
#   either server, STATE/pipewire-0 PipeWire's own; STATE/sound names the server running.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: desktop.sh start|stop|sound-start|sound-stop STATE [pulseaudio|pipewire]"
command=${1:?$usage}
state=${2:?$usage}
sound=${3:-pulseaudio}

bed=desktop
source "$here/processes.sh"

pulseaudio_start() {
    HOME="$state" PULSE_RUNTIME_PATH="$state/pulse" launch pulseaudio \
        pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
        --load="module-null-sink sink_name=zurbaty" \
        --load="module-native-protocol-unix socket=$state/pulse/native auth-anonymous=1"
}

# In STATE as its runtime folder, so that pipewire-pulse's socket is STATE/pulse/native.
pipewire_start() {
    mkdir -p "$state/config/pipewire/pipewire.conf.d"
    chmod 700 "$state"
    cp "$here/pipewire-sink.conf" "$state/config/pipewire/pipewire.conf.d/"
    local bus="unix:path=$state/bus"
    launch dbus dbus-daemon --session --address="$bus" --nofork --nopidfile
    wait_for 10 "the session bus" test -S "$state/bus"
    export XDG_RUNTIME_DIR="$state" XDG_CONFIG_HOME="$state/config" DBUS_SESSION_BUS_ADDRESS="$bus"
    launch pipewire pipewire
    wait_for 10 "PipeWire" test -S "$state/pipewire-0"
    launch wireplumber wireplumber
    launch pipewire-pulse pipewire-pulse
}

# Which server is running matters to no client: both serve STATE/pulse/native and the sink.
sound_start() {
    mkdir -p "$state/pulse"
    rm -f "$state/pulse/native"
    case $sound in
    pulseaudio) pulseaudio_start ;;
    pipewire) pipewire_start ;;
    *) echo "$usage" >&2; return 2 ;;
    esac
    wait_for 15 "$sound" pactl --server="unix:$state/pulse/native" info
    # WirePlumber makes the null sink the default one, where new streams go.
    wait_for 15 "the default sink" sh -c "pactl --server=unix:$state/pulse/native get-default-sink | grep -qx zurbaty"
    echo "$sound" >"$state/sound"
}

# WirePlumber ends by itself when PipeWire goes, and is stopped here too in case it does not.
sound_stop() {
    for name in pulseaudio pipewire-pulse wireplumber pipewire dbus; do stop_process "$name"; done
    rm -f "$state/sound"
}

case $command in
start)
    # What an earlier run that was killed left running goes first, then its state.
    for name in pulseaudio pipewire-pulse wireplumber pipewire dbus openbox xorg; do stop_process "$name"; done
    rm -rf "$state"
    mkdir -p "$state"
    # Xorg chooses a free display itself and names it once it takes clients.
    setsid Xorg -displayfd 3 -config "$here/xorg.conf" -configdir "$state" -noreset -nolisten tcp \
        -novtswitch -sharevts -logfile "$state/xorg.log.full" 3>"$state/display-number" </dev/null >"$state/xorg.log" 2>&1 &
    record_pid xorg $!
    wait_for 20 "Xorg" test -s "$state/display-number"
    display=":$(cat "$state/display-number")"
    wait_for 20 "Xorg on $display" xdpyinfo -display "$display"
    DISPLAY=$display launch openbox openbox
    wait_for 15 "openbox" sh -c "DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"
    sound_start
    echo "$display" >"$state/display"
    echo "desktop up: Xorg on $display, openbox, $sound at $state/pulse/native"
    ;;
stop)
    sound_stop
    for name in openbox xorg; do stop_process "$name"; done
    echo "desktop stopped"
    ;;
sound-start) sound_start ;;
sound-stop) sound_stop ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
