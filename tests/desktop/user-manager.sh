#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A systemd user manager of a test desktop's own, whether or not the machine was booted with
# systemd: in CGROUP (an empty cgroup that the fixture made for it), which becomes the root
# of its cgroup namespace, so that what it starts sits where a session's services sit
# (/user.slice/user-UID.slice/user@UID.service/...); and in a mount namespace of its own, in
# which the cgroup hierarchy is that namespace's and /run/systemd says that systemd runs.
# It runs as the process that started this script, so the fixture stops it by that PID.
# Usage: user-manager.sh CGROUP
set -euo pipefail
cgroup=${1:?usage: user-manager.sh CGROUP}

if [ "${ZURBATY_USER_MANAGER_INSIDE:-}" != 1 ]; then
    echo $$ >"$cgroup/cgroup.procs"
    ZURBATY_USER_MANAGER_INSIDE=1 exec unshare --cgroup --mount --propagation private "$0" "$cgroup"
fi
unset ZURBATY_USER_MANAGER_INSIDE
mount -t cgroup2 cgroup2 /sys/fs/cgroup
mkdir -p /run/systemd
mount -t tmpfs -o mode=755 run-systemd /run/systemd
mkdir /run/systemd/system
unit=/sys/fs/cgroup/user.slice/user-$(id -u).slice/user@$(id -u).service
mkdir -p "$unit"
echo $$ >"$unit/cgroup.procs"
exec /usr/lib/systemd/systemd --user
