#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# GNOME Shell for the tests that need GNOME, kept in STATE (a folder of its own): the shell on
# its headless back end with one virtual monitor, Xwayland beside it, a system bus and a
# session bus of its own, the accessibility bus, the desktop portal, the game's menu entry and
# icon installed in its home as the package installs them, and the tests' driver extension
# (gnome-shell/), which the tests call through the shell's Eval. Settings as a user leaves
# them, but hot corners and banners off, every title-bar button shown, and the welcome tour
# seen. The steps are processes.sh's.
# Usage: gnome.sh start|stop STATE [BUILD]
#   BUILD is the build folder: its menu entry, icons and game. STATE/desktop says "gnome";
#   STATE/environment holds the variables that the session gives the programs it starts.
set -euo pipefail
usage="usage: gnome.sh start|stop STATE [BUILD]"
command=${1:?$usage}
state=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)

bed=gnome
source "$here/processes.sh"

processes=(gnome-shell at-spi-bus dbus system-bus)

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
    fresh_state "${processes[@]}"
    start_system_bus
    start_session_bus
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
    launch gnome-shell env "${shell_variables[@]}" \
        gnome-shell --wayland --headless --virtual-monitor 1280x1024 --wayland-display=zurbaty-gnome
    wait_for 60 "GNOME Shell's driver" sh -c "gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
        -m org.gnome.Shell.Eval 'zurbatyDriver.windows(0)' | grep -q '^(true'" || {
        shell_threads >&2
        exit 1
    }
    wait_for 30 "the desktop portal" portal_reads_settings
    {
        echo "WAYLAND_DISPLAY=$runtime/zurbaty-gnome"
        echo "DISPLAY=$(shell_eval 'GLib.getenv("DISPLAY")')"
        echo "XAUTHORITY=$(shell_eval 'GLib.getenv("XAUTHORITY")')"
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
    stop_processes "${processes[@]}"
    remove_runtime
    verify_nothing_left
    echo "gnome stopped"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
