#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A real desktop for the tests that need one, kept in STATE (a folder of its own):
# Xorg on the dummy video driver, whose keyboard map can be changed (Xvfb's cannot),
# openbox as the window manager, and a private sound server whose null sink "zurbaty"
# has a monitor to record: PulseAudio, or PipeWire with WirePlumber and pipewire-pulse on a
# session bus of their own. Every process is stopped by the PID it was started with.
# Every tool's home, configuration, state and runtime folders lie in STATE; the sockets lie
# in a short private folder under /tmp (STATE/runtime names it), which stop removes.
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
export HOME="$state/home" XDG_CONFIG_HOME="$state/config" XDG_STATE_HOME="$state/state" \
    XDG_DATA_HOME="$state/data" XDG_CACHE_HOME="$state/cache"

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
    local bus
    bus=$(dbus_address "$runtime/bus")
    launch dbus dbus-daemon --session --address="$bus" --nofork --nopidfile
    wait_for 10 "the session bus" test -S "$runtime/bus"
    export DBUS_SESSION_BUS_ADDRESS="$bus"
    launch pipewire pipewire
    wait_for 10 "PipeWire" test -S "$runtime/pipewire-0"
    launch wireplumber wireplumber
    launch pipewire-pulse pipewire-pulse
}

# Which server is running matters to no client: both serve RUNTIME/pulse/native and the sink.
sound_start() {
    mkdir -p "$state"
    use_runtime
    mkdir -p "$runtime/pulse" "$HOME"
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
    for name in pulseaudio pipewire-pulse wireplumber pipewire dbus; do stop_process "$name"; done
    rm -f "$state/sound"
}

case $command in
start)
    # What an earlier run that was killed left running goes first, then its state.
    for name in pulseaudio pipewire-pulse wireplumber pipewire dbus openbox xorg; do stop_process "$name"; done
    remove_runtime
    rm -rf "$state"
    mkdir -p "$state"
    make_runtime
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
    echo "desktop up: Xorg on $display, openbox, $sound at $(cat "$state/sound-server")"
    ;;
stop)
    sound_stop
    for name in openbox xorg; do stop_process "$name"; done
    remove_runtime
    echo "desktop stopped"
    ;;
sound-start) sound_start ;;
sound-stop) sound_stop ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
