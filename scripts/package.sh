#!/usr/bin/env bash
# Builds the Debian package of the game into build-package/ (installs to /usr).
# Install it with: apt-get install ./build-package/zurbaty_1.0_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" dpkg-dev file
build="$root/build-package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
cmake --build "$build" --target zurbaty menu_icons -j"$(nproc)"
(cd "$build" && cpack -G DEB)
