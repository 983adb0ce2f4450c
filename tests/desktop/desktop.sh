#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A real desktop for the tests that need one, kept in STATE (a folder of its own):
# Xorg on the dummy video driver, whose keyboard map can be changed (Xvfb's cannot),
# openbox as the window manager, and a private sound server whose null sink "zurbaty"
# has a monitor to record: PulseAudio, or PipeWire with WirePlumber and pipewire-pulse on a
# session bus of their own. The steps and the state folder's layout are processes.sh's.
# Usage: desktop.sh start|stop|sound-start|sound-stop STATE [pulseaudio|pipewire]
#   STATE/display holds the X display; STATE/sound-server the address of the sound server's
#   socket, which either server serves, and STATE/runtime the folder of PipeWire's own
#   socket; STATE/sound names the server running.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: desktop.sh start|stop|sound-start|sound-stop STATE [pulseaudio|pipewire]"
command=${1:?$usage}
state=${2:?$usage}
sound=${3:-pulseaudio}

bed=desktop
source "$here/processes.sh"
# In the order they go: the last started first.
sound_processes="pulseaudio pipewire-pulse wireplumber pipewire dbus"

pulseaudio_start() {
    PULSE_RUNTIME_PATH="$runtime/pulse" launch pulseaudio \
        pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
        --load="module-null-sink sink_name=zurbaty" \
        --load="module-native-protocol-unix socket=$runtime/pulse/native auth-anonymous=1"
}

# In the private runtime folder, so that pipewire-pulse's socket is RUNTIME/pulse/native.
pipewire_start() {
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
    cp "$here/pipewire-sink.conf" "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/"
    start_session_bus
    launch pipewire pipewire
    wait_for 10 "PipeWire" test -S "$runtime/pipewire-0"
    launch wireplumber wireplumber
    launch pipewire-pulse pipewire-pulse
}

# Which server is running matters to no client: both serve RUNTIME/pulse/native and the sink.
sound_start() {
    use_home
    use_runtime
    mkdir -p "$runtime/pulse"
    rm -f "$runtime/pulse/native"
    local server="unix:$runtime/pulse/native"
    case $sound in
    pulseaudio) pulseaudio_start ;;
    pipewire) pipewire_start ;;
    *) echo "$usage" >&2; return 2 ;;
    esac
    wait_for 15 "$sound" pactl --server="$server" info
    # WirePlumber makes the null sink the default one, where new streams go.
    wait_for 15 "the default sink" sh -c 'pactl --server="$1" get-default-sink | grep -qx zurbaty' sh "$server"
    echo "$server" >"$state/sound-server"
    echo "$sound" >"$state/sound"
}

# WirePlumber ends by itself when PipeWire goes, and is stopped here too in case it does not.
sound_stop() {
    stop_processes $sound_processes
    rm -f "$state/sound"
}

case $command in
start)
    fresh_state $sound_processes openbox xorg
    start_x_server xorg Xorg -config "$here/xorg.conf" -configdir "$state" -novtswitch -sharevts \
        -logfile "$state/xorg.log.full"
    # The keyboard map of a player's X server, whose keycodes follow evdev: without input
    # devices Xorg starts with the older xfree86 ones, which differ beyond the main keys
    # (the arrows, keypad Enter).
    setxkbmap -rules evdev -model pc105 -layout us
    start_openbox
    sound_start
    echo "$DISPLAY" >"$state/display"
    echo "desktop up: Xorg on $DISPLAY, openbox, $sound at $(cat "$state/sound-server")"
    ;;
stop)
    sound_stop
    stop_processes openbox xorg
    remove_runtime
    verify_nothing_left
    echo "desktop stopped"
    ;;
sound-start) sound_start ;;
sound-stop) sound_stop ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
