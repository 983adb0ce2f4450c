# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test desktops: the steps they share. Each process in a session of its own,
# its output in STATE/NAME.log and its PID in STATE/NAME.pid, waited for and stopped by that
# PID; an X server, openbox and a session bus started one way; and one layout of a fixture's
# state folder: STATE/home is the home of its tools, its tests and the programs they start,
# with the XDG folders in their usual places there, and STATE/runtime names the short private
# folder under /tmp that holds the sockets.
# The script that sources this sets $state (its folder) and $bed (its name, for messages).

# The fixtures' tools speak in the locale the scripts and tests read them in, whatever the
# user's; the programs under test keep the user's locale, which their tests pass on.
export LC_ALL=C.UTF-8
unset LANGUAGE
# Each test desktop reaches only the display it starts, as a session's compositor starts with
# none: GNOME Shell opened the display it was handed (for its accessibility bridge), and one
# that did not answer kept it from starting at all.
unset DISPLAY XAUTHORITY

# wait_for SECONDS WHAT COMMAND...: until the command succeeds; if it never does, says so
# with the end of the logs.
wait_for() {
    local seconds=$1 what=$2 deadline
    shift 2
    # By the clock: a D-Bus call that waits for its answer takes up to 25 s each time.
    deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        "$@" >/dev/null 2>&1 && return
        sleep 0.1
    done
    echo "$bed: $what did not come up within $seconds s" >&2
    tail -n 20 "$state"/*.log >&2 || true
    return 1
}

# Every process the fixture starts carries this in its environment, and so do the programs
# those start with it, in whatever session: KWin starts its Xwayland's program in one of its own.
# It is made anew at each start (STATE/mark): another fixture at the same path, in another
# system on this machine, marks its processes otherwise.
fixture_mark() { echo "ZURBATY_FIXTURE=$(cat "$state/mark" 2>/dev/null)"; }

# runs_marked PROGRAM: whether a process of that name carries the fixture's mark, whoever
# started it (GNOME Shell starts Xwayland when it is asked for).
runs_marked() {
    local pid
    for pid in $(pgrep -x "$1"); do
        grep -qzxF "$(fixture_mark)" "/proc/$pid/environ" 2>/dev/null && return 0
    done
    return 1
}

# launch NAME COMMAND...
launch() {
    local name=$1
    shift
    setsid env "$(fixture_mark)" "$@" </dev/null >"$state/$name.log" 2>&1 &
    record_pid "$name" $!
}

# The start time of process PID (field 22 of /proc/PID/stat, after the name in parentheses).
start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    set -- ${stat##*) }
    echo "${20}"
}

# record_pid NAME PID: the process and its start time, by which a later stop knows it is still
# the same process and not another that was given its PID. STATE/sessions lists every process
# the fixture started, each the leader of a session of its own.
record_pid() {
    local started
    started=$(start_time "$2")
    echo "$2 $started" >"$state/$1.pid"
    echo "$2 $started" >>"$state/sessions"
}

# left_running: "PID NAME" of each process still running that the fixture started: one in a
# session that it started (a process started after the session's leader, in the session of that
# leader's PID), or one that carries its mark, in any session. A session whose leader's PID now
# names a process started at another time is another's: PIDs come round again within minutes
# on a busy machine, and so another program's X server, in a session of its own, could be taken.
left_running() {
    [ -f "$state/sessions" ] || return 0
    local -A since=()
    local leader started now proc stat mark
    mark=$(fixture_mark)
    while read -r leader started; do
        now=$(start_time "$leader") || now=""
        [ -z "$now" ] || [ "$now" = "$started" ] || continue
        since[$leader]=$started
    done <"$state/sessions"
    for proc in /proc/[0-9]*; do
        stat=$(cat "$proc/stat" 2>/dev/null) || continue
        # After the name in parentheses: state, parent, group, session, ..., the start time 20th.
        set -- ${stat##*) }
        [ "$1" != Z ] || continue
        if { [ -n "${since[$4]:-}" ] && [ "${20}" -ge "${since[$4]}" ]; } ||
            { [ "$mark" != ZURBATY_FIXTURE= ] && grep -qzxF -e "$mark" "$proc/environ" 2>/dev/null; }; then
            echo "${proc#/proc/} $(cat "$proc/comm" 2>/dev/null)"
        fi
    done
    return 0
}

# verify_nothing_left: at the end of a stop, fails if a process that the fixture started still
# runs, naming it; such processes are killed, so that nothing outlives the fixture.
verify_nothing_left() {
    local left
    left=$(left_running)
    rm -f "$state/sessions"
    [ -z "$left" ] && return 0
    echo "$bed: still running after the stop, now killed: $(tr '\n' ' ' <<<"$left")" >&2
    kill -9 $(cut -d' ' -f1 <<<"$left") 2>/dev/null || true
    return 1
}

# stop_processes NAME...: each, in the order named.
stop_processes() {
    local name
    for name in "$@"; do stop_process "$name"; done
}

# stop_process NAME: asks it and its process group (each process leads one of its own) to end,
# and after 5 s makes them; returns once the whole group has gone, or 5 s after that. A PID
# that now names another process is left alone.
stop_process() {
    local file="$state/$1.pid" pid started signal
    [ -f "$file" ] || return 0
    read -r pid started <"$file"
    rm -f "$file"
    [ -n "$started" ] && [ "$(start_time "$pid")" = "$started" ] || return 0
    for signal in TERM KILL; do
        kill -"$signal" -- "-$pid" 2>/dev/null || kill -"$signal" "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            # The leader gone, and every other process of its group: sway waits for its Xwayland.
            [ "$(start_time "$pid")" = "$started" ] || kill -0 -- "-$pid" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}

# make_runtime: a short private folder for the sockets, the tools' XDG_RUNTIME_DIR, in
# $runtime and named in STATE/runtime. A socket's path holds at most 107 bytes, and the
# state folder may lie deep in a clone.
make_runtime() {
    runtime=$(mktemp -d /tmp/zurbaty-runtime.XXXXXX)
    echo "$runtime" >"$state/runtime"
    export XDG_RUNTIME_DIR="$runtime"
}

# The folder that make_runtime made for STATE; made if there is none yet.
use_runtime() {
    runtime=$(cat "$state/runtime" 2>/dev/null) || true
    if [ -n "$runtime" ] && [ -d "$runtime" ]; then
        export XDG_RUNTIME_DIR="$runtime"
    else
        make_runtime
    fi
}

remove_runtime() { remove_folder_named runtime zurbaty-runtime; }

# remove_folder_named NAME PREFIX: the folder that STATE/NAME names goes, if mktemp made it
# under /tmp with PREFIX (and so it is the fixture's own), and then that file.
remove_folder_named() {
    local file="$state/$1" folder
    folder=$(cat "$file" 2>/dev/null) || return 0
    case $folder in
    /tmp/"$2".??????) rm -rf "$folder" ;;
    esac
    rm -f "$file"
}

# dbus_address PATH: the D-Bus address of the Unix socket at PATH. An address holds only
# the bytes -0-9A-Za-z_/.\* as they are; every other byte is written %XX.
dbus_address() {
    local byte escaped=""
    for byte in $(printf %s "$1" | od -An -v -tx1); do
        case $byte in
        2[adef] | 3[0-9] | 4[1-9a-f] | 5[0-9acf] | 6[1-9a-f] | 7[0-9a]) escaped+=$(printf "\\x$byte") ;;
        *) escaped+="%$byte" ;;
        esac
    done
    echo "unix:path=$escaped"
}

# use_home: HOME and the XDG folders in STATE/home, so that nothing the tools write lands
# among the user's own files (tests/desktop/fixture_state.h lays out the same for the tests).
use_home() {
    export HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" XDG_STATE_HOME="$state/home/.local/state" \
        XDG_DATA_HOME="$state/home/.local/share" XDG_CACHE_HOME="$state/home/.cache"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
}

# fresh_state NAME...: what an earlier run that was killed left running (the processes
# NAME...) goes first, then its state; then a new state folder, runtime folder and home.
fresh_state() {
    stop_processes "$@"
    verify_nothing_left || true
    remove_runtime
    rm -rf "$state"
    mkdir -p "$state"
    echo "$(date +%s%N)-$$-$SRANDOM" >"$state/mark"
    make_runtime
    use_home
}

# start_x_server NAME SERVER ARGUMENTS...: an X server, which chooses a free display itself
# and names it once it takes clients; exports that display as DISPLAY.
start_x_server() {
    local name=$1
    shift
    setsid env "$(fixture_mark)" "$@" -displayfd 3 -nolisten tcp -noreset 3>"$state/display-number" </dev/null >"$state/$name.log" 2>&1 &
    record_pid "$name" $!
    wait_for 20 "$name" test -s "$state/display-number"
    export DISPLAY=":$(cat "$state/display-number")"
    wait_for 20 "$name on $DISPLAY" xdpyinfo
}

# start_openbox: openbox on $DISPLAY, once it manages the screen.
start_openbox() {
    launch openbox openbox
    wait_for 15 "openbox" sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"
}

# start_session_bus [SOCKET]: a session bus at SOCKET (RUNTIME/bus unless given), its
# address exported as DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    local socket=${1:-$runtime/bus}
    DBUS_SESSION_BUS_ADDRESS=$(dbus_address "$socket")
    export DBUS_SESSION_BUS_ADDRESS
    launch dbus dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile
    wait_for 10 "the session bus" test -S "$socket"
}

# install_menu_entry BUILD: the build's menu entry and icons, in the home's data folder as the
# package installs them in the system's; the entry starts the game built there, since GNOME
# lists no entry whose program is missing. Its path is quoted, for a folder with spaces, and
# escaped twice, as the desktop entry format reads a quoted argument of a string value.
install_menu_entry() {
    local build=$1 size program
    program=$(printf '%s' "$build/zurbaty" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')
    mkdir -p "$XDG_DATA_HOME/applications"
    {
        grep -v '^Exec=' "$build/org.zurbaty.zurbaty.desktop"
        printf 'Exec="%s"\n' "$program"
    } >"$XDG_DATA_HOME/applications/org.zurbaty.zurbaty.desktop"
    for size in 32 64 128 256; do
        mkdir -p "$XDG_DATA_HOME/icons/hicolor/${size}x$size/apps"
        cp "$build/icons/$size.png" "$XDG_DATA_HOME/icons/hicolor/${size}x$size/apps/zurbaty.png"
    done
}
