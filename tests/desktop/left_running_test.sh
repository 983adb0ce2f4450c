#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A fixture's stop finds what it started and nothing else: a process in a session it started,
# whatever its environment, and not another's session whose leader got a PID the fixture once
# recorded.
set -euo pipefail
state=$(mktemp -d /tmp/zurbaty-left.XXXXXX)
bed="left-running test"
source "$(dirname "$0")/processes.sh"
echo "test-$$" >"$state/mark"
others=()
trap 'stop_process ours; kill "${others[@]}" 2>/dev/null || true; rm -rf "$state"' EXIT

# Ours: a session whose program starts one without the fixture's mark.
launch ours sh -c 'env -u ZURBATY_FIXTURE sleep 60 & echo $! >"$0"; wait' "$state/unmarked"
# Another's: a session of its own, led by a PID the fixture recorded for a process started earlier.
setsid sleep 60 &
others+=($!)
echo "$! $(($(start_time $!) - 1))" >>"$state/sessions"
wait_for 5 "the unmarked process" test -s "$state/unmarked"

left=$(left_running)
echo "left running: $(tr '\n' ' ' <<<"$left")"
unmarked=$(cat "$state/unmarked")
grep -q "^$unmarked sleep\$" <<<"$left" || { echo "the unmarked process of the fixture's session was not found" >&2; exit 1; }
if grep -q "^${others[0]} " <<<"$left"; then
    echo "another's session was taken for the fixture's" >&2
    exit 1
fi
echo "found the fixture's processes alone"
