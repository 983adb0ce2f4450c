#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game and starts it with the bundled data files as its current directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build" -DBUILD_TESTING=OFF
cmake --build "$root/build" --target zurbaty -j"$(nproc)"
cd "$root/data"
exec "$root/build/zurbaty"
