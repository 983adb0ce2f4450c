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
    echo $! >"$state/$name.pid"
}

# stop_process NAME: asks it to end, and after 5 s makes it.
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
