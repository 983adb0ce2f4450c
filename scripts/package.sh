#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the game into build-package/ (installs to /usr), with Debian's
# hardening flags and a stripped program.
# Install it with: apt-get install ./build-package/zurbaty_1.0_$(dpkg --print-architecture).deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" dpkg-dev file
build="$root/build-package"
# Given on the command line, not in the environment: CMake reads that only on the first configure.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" --target zurbaty menu_icons -j"$(nproc)"
(cd "$build" && cpack -G DEB)
