#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game and starts it with the bundled data files as its current directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${PLAY_PACKAGES[@]}"
# A build folder of its own: the tests' build/ is configured with them.
cmake -S "$root" -B "$root/build-play" -DBUILD_TESTING=OFF
cmake --build "$root/build-play" --target zurbaty -j"$(nproc)"
cd "$root/data"
exec "$root/build-play/zurbaty"
