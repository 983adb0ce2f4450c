#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A real desktop for the tests that need one, kept in STATE (a folder of its own):
# Xorg on the dummy video driver, whose keyboard map can be changed (Xvfb's cannot),
# openbox as the window manager, and a private PulseAudio whose null sink "zurbaty"
# has a monitor to record. Every process is stopped by the PID it was started with.
# Usage: desktop.sh start|stop|sound-start|sound-stop STATE
#   STATE/display holds the X display, STATE/pulse/native is the sound server's socket.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command=${1:?usage: desktop.sh start|stop|sound-start|sound-stop STATE}
state=${2:?usage: desktop.sh start|stop|sound-start|sound-stop STATE}

# wait_for SECONDS WHAT COMMAND...: until the command succeeds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return
        sleep 0.1
    done
    echo "desktop: $what did not come up within $seconds s" >&2
    return 1
}

# launch NAME COMMAND...: in a session of its own, its output in STATE/NAME.log, its PID in STATE/NAME.pid.
launch() {
    local name=$1
    shift
    setsid "$@" </dev/null >"$state/$name.log" 2>&1 &
    echo $! >"$state/$name.pid"
}

stop_process() {
    local file="$state/$1.pid" pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$file"
}

sound_start() {
    mkdir -p "$state/pulse"
    rm -f "$state/pulse/native"
    HOME="$state" PULSE_RUNTIME_PATH="$state/pulse" launch pulseaudio \
        pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
        --load="module-null-sink sink_name=zurbaty" \
        --load="module-native-protocol-unix socket=$state/pulse/native auth-anonymous=1"
    wait_for 15 "PulseAudio" pactl --server="unix:$state/pulse/native" info
}

case $command in
start)
    rm -rf "$state"
    mkdir -p "$state"
    for number in $(seq 80 99); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
    done
    display=":$number"
    launch xorg Xorg "$display" -config "$here/xorg.conf" -configdir "$state" -noreset -nolisten tcp \
        -novtswitch -sharevts -logfile "$state/xorg.log.full"
    wait_for 20 "Xorg on $display" xdpyinfo -display "$display"
    DISPLAY=$display launch openbox openbox
    wait_for 15 "openbox" sh -c "DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"
    sound_start
    echo "$display" >"$state/display"
    echo "desktop up: Xorg on $display, openbox, PulseAudio at $state/pulse/native"
    ;;
stop)
    for name in pulseaudio openbox xorg; do stop_process "$name"; done
    echo "desktop stopped"
    ;;
sound-start) sound_start ;;
sound-stop) stop_process pulseaudio ;;
*)
    echo "usage: desktop.sh start|stop|sound-start|sound-stop STATE" >&2
    exit 2
    ;;
esac
