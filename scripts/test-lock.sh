# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the test desktops. CI checks several Debian releases at
# once, each part in a session of its own at the lowest priority; where ZURBATY_TEST_LOCK names
# a lock file, a run of the test desktops waits for that lock and runs at the normal priority,
# so that another release's build or install never starves the compositors and sound servers
# under test. Elsewhere the command just runs.

# with_test_lock COMMAND...: a command or a function of the script.
with_test_lock() {
    if [ -z "${ZURBATY_TEST_LOCK:-}" ]; then
        "$@"
        return
    fi
    (
        flock 9
        # The kernel shares the processors among sessions first (their autogroups), and then
        # among each session's processes: both get the normal priority back, until the end.
        local autogroup="" status=0
        if [ -w /proc/self/autogroup ]; then
            autogroup=$(sed -n 's/.* nice //p' /proc/self/autogroup)
            echo 0 >/proc/self/autogroup
        fi
        renice --priority 0 -p "$BASHPID" >/dev/null
        ionice --class best-effort -p "$BASHPID"
        # The lock is this shell's alone: a process the command leaves running keeps no hold on it.
        "$@" 9>&- || status=$?
        [ -z "$autogroup" ] || echo "$autogroup" >/proc/self/autogroup
        exit $status
    ) 9>>"$ZURBATY_TEST_LOCK"
}
