# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages that building the game needs, and what the tests need besides.
BUILD_PACKAGES=(build-essential cmake qt6-base-dev libsdl2-mixer-dev libgl-dev fonts-dejavu-core fonts-liberation)
TEST_PACKAGES=(clang libclang-rt-dev valgrind appstream desktop-file-utils
    xserver-xorg-core xserver-xorg-video-dummy x11-xkb-utils x11-utils openbox wmctrl
    pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
    libx11-dev libxtst-dev lintian dpkg-dev file
    sway grim xwayland x11-xserver-utils qt6-wayland libwayland-dev libwayland-bin libxkbcommon-dev pkg-config
    xvfb orca speech-dispatcher speech-dispatcher-espeak-ng at-spi2-core gsettings-desktop-schemas
    dconf-gsettings-backend libglib2.0-bin dbus-bin locales
    gnome-shell fonts-cantarell kwin-wayland kwin-style-breeze plasma-wayland-protocols)
