#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# GNOME Shell for the tests that need GNOME, kept in STATE (a folder of its own): the shell on
# its headless back end with one virtual monitor, Xwayland beside it, a system bus and a
# session bus of its own, the accessibility bus, the desktop portal, the game's menu entry and
# icon installed in its home as the package installs them, and the tests' driver extension
# (gnome-shell/), which the tests call through the shell's Eval. Settings as a user leaves
# them, but hot corners and banners off, every title-bar button shown, and the welcome tour
# seen. The steps are processes.sh's.
# Usage: gnome.sh start|stop STATE [BUILD [--user-manager]]
#   BUILD is the build folder: its menu entry, icons and game. STATE/desktop says "gnome";
#   STATE/environment holds the variables that the session gives the programs it starts.
#   --user-manager: the shell and the session bus in a systemd user manager of the desktop's
#   own (user-manager.sh; needs root), as a session runs them. Then the shell starts Xwayland
#   only when the first X11 program connects, and GNOME's X settings with it: the benchmark's
#   first start of a session. Without it the shell starts Xwayland with itself.
set -euo pipefail
usage="usage: gnome.sh start|stop STATE [BUILD [--user-manager]]"
command=${1:?$usage}
state=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)

bed=gnome
source "$here/processes.sh"

processes=(gnome-shell at-spi-bus user-manager dbus system-bus)

# The driver goes among the system's extensions, in the runtime folder: GNOME Shell 48 fails
# to import an extension from a folder whose path holds letters beyond ASCII (it reads the
# path's bytes as Latin-1), and the runtime folder's path has none. That can go once the
# shell imports from such a path: the any-folder check runs this fixture from one.
install_driver() {
    local folder="$runtime/data/gnome-shell/extensions/driver@tests.zurbaty.org" major
    major=$(gnome-shell --version | sed 's/[^0-9]*\([0-9]*\).*/\1/')
    mkdir -p "$folder"
    cp "$here/gnome-shell/metadata.json" "$here/gnome-shell/driver.js" "$folder/"
    if [ "$major" -ge 45 ]; then
        cp "$here/gnome-shell/extension-module.js" "$folder/extension.js"
    else
        cp "$here/gnome-shell/extension-legacy.js" "$folder/extension.js"
    fi
}

# The shell's settings, in GLib's key file back end: no dconf service needed.
write_settings() {
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<SETTINGS
[org/gnome/shell]
enabled-extensions=['driver@tests.zurbaty.org']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-hot-corners=false

[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/desktop/wm/preferences]
button-layout='appmenu:minimize,maximize,close'
SETTINGS
}

start_system_bus() {
    cat >"$state/system-bus.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>$(dbus_address "$runtime/system-bus")</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONFIG
    launch system-bus dbus-daemon --config-file="$state/system-bus.conf" --nofork --nopidfile
    wait_for 10 "the system bus" test -S "$runtime/system-bus"
    export DBUS_SYSTEM_BUS_ADDRESS
    DBUS_SYSTEM_BUS_ADDRESS=$(dbus_address "$runtime/system-bus")
}

# The session's variables, in $shell_variables for the shell; the session bus gives them, and
# the shell's display, to what it starts on demand (the desktop portal and its back ends), as
# gnome-session has it do before the shell starts.
session_variables() {
    shell_variables=(GSETTINGS_BACKEND=keyfile XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
                     XDG_DATA_DIRS="$runtime/data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}")
    local variable dictionary=""
    for variable in "${shell_variables[@]}" WAYLAND_DISPLAY="$runtime/zurbaty-gnome"; do
        dictionary+="${dictionary:+, }'${variable%%=*}': '${variable#*=}'"
    done
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.UpdateActivationEnvironment "{$dictionary}" >/dev/null
}

# Whether the desktop portal answers with this session's title-bar buttons: Qt's own title bar
# on Wayland reads them, and the colour scheme, from its settings.
portal_reads_settings() {
    gdbus call --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
        -m org.freedesktop.portal.Settings.Read org.gnome.desktop.wm.preferences button-layout | grep -q maximize
}

# A cgroup of the desktop's own for its user manager, named in STATE/cgroup.
make_cgroup() {
    local hierarchy
    hierarchy=$(findmnt -n -t cgroup2 -o TARGET | head -n 1)
    [ -n "$hierarchy" ] || {
        echo "$bed: a user manager needs a cgroup2 hierarchy, and this system has none mounted" >&2
        return 1
    }
    mktemp -d "$hierarchy/zurbaty-gnome.XXXXXX" >"$state/cgroup"
}

# The cgroup that STATE/cgroup names, and those its user manager made in it, once their
# processes have gone.
remove_cgroup() {
    local cgroup
    cgroup=$(cat "$state/cgroup" 2>/dev/null) || return 0
    case $cgroup in
    */zurbaty-gnome.??????) [ ! -d "$cgroup" ] || find "$cgroup" -depth -type d -exec rmdir {} + ;;
    esac
    rm -f "$state/cgroup"
}

# The user manager and the session bus it serves, with the targets that a GNOME session has
# reached by the time its shell starts: the graphical session (which the desktop portal's
# GNOME back end requires), GNOME's session initialised and its X settings' target. The
# session's own start of them (gnome-session) is not there, so the test session's target
# stands in for it, and GNOME's "initialised" target without what marks that.
start_user_manager() {
    local units="$XDG_CONFIG_HOME/systemd/user"
    mkdir -p "$units"
    # A unit that does not end when asked is killed after 10 s, not a session's 90: well
    # within the time that the stop gives the manager.
    printf '[Manager]\nDefaultTimeoutStopSec=10s\n' >"$XDG_CONFIG_HOME/systemd/user.conf"
    cat >"$units/zurbaty-test-session.target" <<UNIT
[Unit]
Description=The test session of GNOME Shell
BindsTo=graphical-session.target
Wants=gnome-session-initialized.target org.gnome.SettingsDaemon.XSettings.target
UNIT
    cat >"$units/gnome-session-initialized.target" <<UNIT
[Unit]
Description=GNOME Session is initialized
DefaultDependencies=no
UNIT
    make_cgroup
    launch user-manager "$here/user-manager.sh" "$(cat "$state/cgroup")"
    wait_for 30 "the user manager's session bus" test -S "$runtime/bus"
    DBUS_SESSION_BUS_ADDRESS=$(dbus_address "$runtime/bus")
    export DBUS_SESSION_BUS_ADDRESS
    wait_for 10 "the session bus" gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.GetId
    systemctl --user start zurbaty-test-session.target
}

# launch_shell COMMAND...: GNOME Shell, as a process of the fixture's or in a unit of its
# user manager; the shell takes itself for a session's only in a unit named org.gnome.Shell….
launch_shell() {
    if [ ! -f "$state/cgroup" ]; then
        launch gnome-shell "$@"
        return
    fi
    systemd-run --user --quiet --unit=org.gnome.Shell.zurbaty-test --collect \
        --property=StandardOutput="file:$state/gnome-shell.log" --property=StandardError=inherit \
        --setenv=DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" "$@"
    record_pid gnome-shell "$(systemctl --user show --property=MainPID --value org.gnome.Shell.zurbaty-test.service)"
}

# The user manager stops its units (the desktop portal's among them) before it exits: it has
# 30 s for that, as at a session's end, before stop_process makes it go. Once it has exited it
# may stay a zombie for seconds, until PID 1 reaps it.
stop_user_manager() {
    local pid started stat
    [ -f "$state/user-manager.pid" ] || return 0
    read -r pid started <"$state/user-manager.pid"
    [ "$(start_time "$pid")" = "$started" ] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 300); do
        stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
        set -- ${stat##*) }
        [ "$1" != Z ] && [ "${20}" = "$started" ] || return 0
        sleep 0.1
    done
}

# Everything the desktop started; the user manager's units stopped by it.
stop_desktop() {
    stop_processes gnome-shell at-spi-bus
    stop_user_manager
    stop_processes "${processes[@]}"
}

# What each of the shell's threads waits in: for a start that hangs.
shell_threads() {
    local task
    echo "GNOME Shell's threads:"
    for task in /proc/"$(cut -d' ' -f1 "$state/gnome-shell.pid")"/task/*; do
        echo "  $(cat "$task/comm" 2>/dev/null): $(cat "$task/wchan" 2>/dev/null), $(cut -d' ' -f3 "$task/stat" 2>/dev/null)"
    done
}

# shell_eval CODE: what the shell's Eval answers, a JSON string given without its quotes.
shell_eval() {
    gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" |
        sed -e "s/^(true, '\"//" -e "s/\"')\$//"
}

case $command in
start)
    build=${3:?$usage}
    stop_desktop # what a killed run left, before its cgroup can go
    verify_nothing_left || true
    remove_cgroup
    fresh_state "${processes[@]}"
    start_system_bus
    if [ "${4:-}" = --user-manager ]; then
        start_user_manager
    else
        start_session_bus
    fi
    install_menu_entry "$(cd "$build" && pwd)"
    install_driver
    write_settings
    session_variables
    # The accessibility bus, which a session starts before the shell: started on demand by the
    # first program that asks for it, on a busy machine it kept that program waiting for 25 s.
    # Asked of the bus, not of the name: a call to the name before the launcher holds it
    # would have the bus start a second launcher.
    launch at-spi-bus /usr/libexec/at-spi-bus-launcher --launch-immediately
    wait_for 30 "the accessibility bus" sh -c "gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.NameHasOwner org.a11y.Bus | grep -q true"
    launch_shell env "${shell_variables[@]}" \
        gnome-shell --wayland --headless --virtual-monitor 1280x1024 --wayland-display=zurbaty-gnome
    wait_for 60 "GNOME Shell's driver" sh -c "gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
        -m org.gnome.Shell.Eval 'zurbatyDriver.windows(0)' | grep -q '^(true'" || {
        shell_threads >&2
        exit 1
    }
    wait_for 30 "the desktop portal" portal_reads_settings
    display=$(shell_eval 'GLib.getenv("DISPLAY")')
    xauthority=$(shell_eval 'GLib.getenv("XAUTHORITY")')
    if [ -f "$state/cgroup" ]; then
        # What gnome-session passes on to the services for the shell, which GNOME's X settings
        # need: they connect to the display kept for them while the shell sets X11 up.
        gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.UpdateActivationEnvironment \
            "{'GNOME_SETUP_DISPLAY': '$(shell_eval 'GLib.getenv("GNOME_SETUP_DISPLAY")')', \
              'DISPLAY': '$display', 'XAUTHORITY': '$xauthority'}" >/dev/null
    fi
    {
        echo "WAYLAND_DISPLAY=$runtime/zurbaty-gnome"
        echo "DISPLAY=$display"
        echo "XAUTHORITY=$xauthority"
        echo "XDG_SESSION_TYPE=wayland"
        echo "XDG_CURRENT_DESKTOP=GNOME"
        echo "XDG_SESSION_DESKTOP=gnome"
        echo "DESKTOP_SESSION=gnome"
        echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
    } >"$state/environment"
    echo gnome >"$state/desktop"
    echo "gnome up: $(gnome-shell --version), with $(tr '\n' ' ' <"$state/environment")"
    ;;
stop)
    stop_desktop
    left=0
    verify_nothing_left || left=1
    remove_cgroup
    remove_runtime
    [ "$left" = 0 ]
    echo "gnome stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
