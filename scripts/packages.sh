# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages that building the game needs, what the quick tests need besides, what
# the whole test suite needs besides, and what the fresh-machine check needs on the machine
# that makes the fresh systems.
FRESH_MACHINE_PACKAGES=(debootstrap xvfb xauth x11-utils xdotool)
BUILD_PACKAGES=(build-essential cmake qt6-base-dev libsdl2-mixer-dev libgl-dev fonts-dejavu-core fonts-liberation)
QUICK_TEST_PACKAGES=(appstream desktop-file-utils)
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
