#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A contributor's quick check: builds the game and the tests that need no test desktop, and
# runs them (the rules, every window offscreen, the music into SDL's disk driver, the damaged
# data files, the menu entry's and the metainfo's validators). As root it installs the Debian
# packages they need; as anyone else it names those that are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${QUICK_TEST_PACKAGES[@]}"
cmake -S "$root" -B "$root/build" -DBUILD_TESTING=ON -DZURBATY_DESKTOP_TESTS=OFF
cmake --build "$root/build" -j"$(nproc)"
ctest --test-dir "$root/build" -L offscreen -j"$(nproc)" --output-on-failure
