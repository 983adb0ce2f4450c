# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages that building the game needs, what playing it needs besides, what the
# quick tests need besides, what the whole test suite needs besides, and what the fresh-machine
# check needs on the machine that makes the fresh systems, and the source package's checks
# there. The first three come from the package's definition, debian/control.
FRESH_MACHINE_PACKAGES=(debootstrap xvfb xauth x11-utils xdotool)
PACKAGE_CHECK_PACKAGES=(sbuild mmdebstrap autopkgtest uidmap dpkg-dev git xz-utils util-linux)

# control_packages FIELD [PACKAGE]: the packages that the field names (of the source, or of the
# binary package PACKAGE), one line each, "!nocheck" after those only the tests need; each
# alternative's first, without versions, and without debhelper's and substitutions.
control_packages() {
    awk -v field="$1" -v package="${2:-}" '
        /^#/ { next }
        /^$/ { paragraph++; next }
        /^[^ \t]/ {
            if ($1 == "Package:") name = $2
            on = index($0, field ":") == 1 && (package == "" ? paragraph == 0 : name == package)
            if (on) { sub("^[^:]*:", ""); value = value $0 }
            next
        }
        on { value = value " " $0 }
        END {
            n = split(value, items, ",")
            for (i = 1; i <= n; i++) {
                split(items[i], alternatives, "|")
                if (split(alternatives[1], words, " ") == 0 || words[1] ~ /^(\$|debhelper-compat)/) continue
                print words[1] (items[i] ~ /<!nocheck>/ ? " !nocheck" : "")
            }
        }' "$(dirname "${BASH_SOURCE[0]}")/../debian/control"
}
mapfile -t BUILD_PACKAGES < <(echo build-essential; control_packages Build-Depends | awk 'NF == 1')
mapfile -t PLAY_PACKAGES < <(control_packages Depends zurbaty)
mapfile -t QUICK_TEST_PACKAGES < <(control_packages Build-Depends | awk '$2 == "!nocheck" { print $1 }')
TEST_PACKAGES=(appstream desktop-file-utils)
TEST_PACKAGES=("${QUICK_TEST_PACKAGES[@]}" clang libclang-rt-dev valgrind
    xserver-xorg-core xserver-xorg-video-dummy x11-xkb-utils x11-utils openbox wmctrl
    pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
    libx11-dev libxtst-dev libsm-dev lintian dpkg-dev file
    sway grim xwayland x11-xserver-utils qt6-wayland libwayland-dev libwayland-bin libxkbcommon-dev pkg-config
    xvfb orca speech-dispatcher speech-dispatcher-espeak-ng at-spi2-core gsettings-desktop-schemas
    dconf-gsettings-backend libglib2.0-bin dbus-bin locales
    gnome-shell xdg-desktop-portal xdg-desktop-portal-gnome fonts-cantarell kwin-wayland kwin-style-breeze plasma-wayland-protocols
    qt6-gtk-platformtheme breeze-icon-theme
    systemd dbus-user-session gnome-session-common gnome-settings-daemon)
# Qt's SVG icon engine, which Breeze's icons need; from Debian 13 on, Plasma's own theme for Qt 6
# and labwc, which Debian 12 does not have.
case $(. /etc/os-release && echo "$VERSION_CODENAME") in
bookworm) TEST_PACKAGES+=(libqt6svg6) ;;
*) TEST_PACKAGES+=(qt6-svg-plugins plasma-integration labwc) ;;
esac
