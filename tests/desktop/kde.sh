#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# KDE Plasma's window manager for the tests that need KDE, kept in STATE (a folder of its own):
# KWin on its virtual back end, with Xwayland beside it, a session bus of its own, and the
# game's menu entry and icon installed in its home as the package installs them. KWin's own
# settings are a user's: the Breeze decoration with its usual buttons, the title font written
# down so that the tests measure with the same one. The tests read and drive it through its
# scripting and its fake input protocol. The steps are processes.sh's.
# The installed kwin_wayland carries the file capability cap_sys_resource, which a process
# without it may not take ("Operation not permitted"); so a copy of it runs, under the same
# name, which KWin 6 finds its own platform plugin by.
# Usage: kde.sh start|stop STATE [BUILD]
#   BUILD is the build folder: its menu entry and icons. STATE/desktop says "kde";
#   STATE/environment holds the variables that the session gives the programs it starts.
set -euo pipefail
usage="usage: kde.sh start|stop STATE [BUILD]"
command=${1:?$usage}
state=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)

bed=kde
source "$here/processes.sh"

processes=(kwin session-program dbus)

write_settings() {
    cat >"$XDG_CONFIG_HOME/kdeglobals" <<SETTINGS
[WM]
activeFont=Noto Sans,10,-1,5,50,0,0,0,0,0
SETTINGS
    cat >"$XDG_CONFIG_HOME/kxkbrc" <<SETTINGS
[Layout]
LayoutList=us
Use=true
SETTINGS
}

case $command in
start)
    build=${3:?$usage}
    fresh_state "${processes[@]}"
    start_session_bus
    install_menu_entry "$(cd "$build" && pwd)"
    write_settings
    mkdir -p "$state/bin"
    cp "$(command -v kwin_wayland)" "$state/bin/kwin_wayland"
    # KWin starts the program named last once Xwayland is up, with the session's variables. It
    # splits that command at spaces, so the program lies in the runtime folder, whose path has none.
    # KWin leaves it running when it ends, so the stop ends it by its PID.
    cat >"$runtime/report-session" <<REPORT
#!/bin/sh
echo "\$\$" >"$state/session-program"
echo "\$XAUTHORITY" >"$state/xauthority"
echo "\$DISPLAY" >"$state/display.new" && mv "$state/display.new" "$state/display"
exec sleep infinity
REPORT
    chmod +x "$runtime/report-session"
    launch kwin env -u QT_QPA_PLATFORM -u KDE_FULL_SESSION -u KDE_SESSION_VERSION XDG_CURRENT_DESKTOP=KDE \
        KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        "$state/bin/kwin_wayland" --virtual --width 1280 --height 1024 --socket zurbaty-kde --no-lockscreen \
        --xwayland "$runtime/report-session"
    wait_for 60 "KWin's Xwayland" test -s "$state/display"
    record_pid session-program "$(cat "$state/session-program")"
    wait_for 20 "KWin's scripting" gdbus call --session -d org.kde.KWin -o /Scripting \
        -m org.freedesktop.DBus.Introspectable.Introspect
    version=$("$state/bin/kwin_wayland" --version 2>/dev/null)
    major=$(echo "$version" | sed 's/[^0-9]*\([0-9]*\).*/\1/')
    # The session's name as the display manager gives it, from the session's file: Plasma
    # 5.27's Wayland session is plasmawayland, Plasma 6's plasma.
    session=plasma
    [ "$major" -lt 6 ] && session=plasmawayland
    # KWin 6 does not start with both KDE_ variables in its own environment: they are the
    # programs' only.
    {
        echo "WAYLAND_DISPLAY=$runtime/zurbaty-kde"
        echo "DISPLAY=$(cat "$state/display")"
        echo "XAUTHORITY=$(cat "$state/xauthority")"
        echo "XDG_SESSION_TYPE=wayland"
        echo "XDG_CURRENT_DESKTOP=KDE"
        echo "XDG_SESSION_DESKTOP=KDE"
        echo "DESKTOP_SESSION=$session"
        echo "KDE_FULL_SESSION=true"
        echo "KDE_SESSION_VERSION=$major"
        echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
    } >"$state/environment"
    echo kde >"$state/desktop"
    echo "kde up: $version, with $(tr '\n' ' ' <"$state/environment")"
    ;;
stop)
    stop_processes "${processes[@]}"
    remove_runtime
    verify_nothing_left
    echo "kde stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
