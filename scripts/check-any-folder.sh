#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test desktops where a Russian contributor keeps a clone: a copy of this work tree at a
# 100-byte path of Cyrillic letters and spaces, configured and run under ru_RU.UTF-8. There
# the screen reader's and GNOME's tests run through CTest (GNOME's menu entry names the game by
# that path), and the desktop (with PipeWire, whose session bus has an address built from a
# path), the Wayland desktop and KDE's start and stop.
# Usage: scripts/check-any-folder.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/test-lock.sh"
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
cmake --build "$build" --target zurbaty test_screen_reader test_gnome_kde -j"$(nproc)" >/dev/null
# Every failure returned by hand: with_test_lock runs this in a list (COMMAND || ...), where
# bash does not stop at a failing command.
test_desktops() {
    (cd "$build" && ctest --output-on-failure -R 'screen_reader|gnome' -E '^test_theme_') || return
    local desktop status
    for desktop in desktop.sh wayland.sh kde.sh; do
        case $desktop in
        desktop.sh) set -- pipewire ;;
        kde.sh) set -- "$build" ;;
        *) set -- ;;
        esac
        # A start that fails leaves what it started to the stop, before the copy goes.
        status=0
        bash "$copy/tests/desktop/$desktop" start "$build/tests/fixture-check" "$@" || status=$?
        bash "$copy/tests/desktop/$desktop" stop "$build/tests/fixture-check" || return
        [ $status -eq 0 ] || return $status
    done
}
with_test_lock test_desktops
