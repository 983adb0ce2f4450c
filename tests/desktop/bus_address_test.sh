#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The session bus of a test desktop comes up at a socket whose path holds Cyrillic letters
# and a space, and a client reaches it by the address that processes.sh writes for it.
set -euo pipefail
state=$(mktemp -d /tmp/zurbaty-bus.XXXXXX)
bed="bus address test"
source "$(dirname "$0")/processes.sh"
trap 'stop_process dbus; rm -rf "$state"' EXIT

expected='unix:path=/a%20b/%d0%b2-_.*\%25'
[ "$(dbus_address '/a b/в-_.*\%')" = "$expected" ] || { echo "wrong address: $(dbus_address '/a b/в-_.*\%')" >&2; exit 1; }

folder="$state/Сессия и шина"
mkdir "$folder"
address=$(dbus_address "$folder/bus")
launch dbus dbus-daemon --session --address="$address" --nofork --nopidfile
wait_for 10 "the session bus at $address" test -S "$folder/bus"
dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId
echo "reached the bus at $address"
