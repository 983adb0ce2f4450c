# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test desktops: each process in a session of its own, its output in
# STATE/NAME.log and its PID in STATE/NAME.pid, waited for and stopped by that PID.
# The script that sources this sets $state (its folder) and $bed (its name, for messages).

# wait_for SECONDS WHAT COMMAND...: until the command succeeds; if it never does, says so
# with the end of the logs.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return
        sleep 0.1
    done
    echo "$bed: $what did not come up within $seconds s" >&2
    tail -n 20 "$state"/*.log >&2 || true
    return 1
}

# launch NAME COMMAND...
launch() {
    local name=$1
    shift
    setsid "$@" </dev/null >"$state/$name.log" 2>&1 &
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
# the same process and not another that was given its PID.
record_pid() {
    echo "$2 $(start_time "$2")" >"$state/$1.pid"
}

# stop_process NAME: asks it and its process group (each process leads one of its own) to end,
# and after 5 s makes them. A PID that now names another process is left alone.
stop_process() {
    local file="$state/$1.pid" pid started
    [ -f "$file" ] || return 0
    read -r pid started <"$file"
    rm -f "$file"
    [ -n "$started" ] && [ "$(start_time "$pid")" = "$started" ] || return 0
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        [ "$(start_time "$pid")" = "$started" ] || return 0
        sleep 0.1
    done
    kill -9 -- "-$pid" 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
}
