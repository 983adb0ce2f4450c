#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test desktops where a Russian contributor keeps a clone: a copy of this work tree at a
# 100-byte path of Cyrillic letters and spaces, configured and run under ru_RU.UTF-8. There
# the screen reader's tests run through CTest, and the desktop (with PipeWire, whose session
# bus has an address built from a path) and the Wayland desktop start and stop.
# Usage: scripts/check-any-folder.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The tests' packages, locales among them, are installed by test.sh.
locale -a | grep -qx 'ru_RU.utf8' || localedef -i ru_RU -c -f UTF-8 ru_RU.UTF-8
base=$(mktemp -d /tmp/zurbaty-clone.XXXXXX)
trap 'rm -rf "$base"' EXIT
copy="$base/Документы/Игры и головоломки/Зурбаты, 2-я"
[ "$(printf %s "$copy" | wc -c)" -eq 100 ] || { echo "the copy's path is not 100 bytes: $copy" >&2; exit 1; }
mkdir -p "$copy"
# The work tree as it is, without its build folders and history.
tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
echo "copy at $copy"

export LANG=ru_RU.UTF-8
unset LC_ALL LANGUAGE
build="$copy/build"
cmake -S "$copy" -B "$build" -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target zurbaty test_screen_reader -j"$(nproc)" >/dev/null
(cd "$build" && ctest --output-on-failure -R screen_reader)
for desktop in "desktop.sh pipewire" wayland.sh; do
    set -- $desktop
    bash "$copy/tests/desktop/$1" start "$build/tests/fixture-check" ${2:-}
    bash "$copy/tests/desktop/$1" stop "$build/tests/fixture-check"
done
