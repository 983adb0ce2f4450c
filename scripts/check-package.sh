#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from the source package here (scripts/package.sh) and runs
# lintian on them; fails on any tag lintian shows, even pedantic or informational, that has
# no reason (scripts/lintian-tags.sh); and when the program or its data are not where
# Debian keeps games, and when it does not recommend what a Wayland session and the desktops'
# icons need. The tests ran before it: the build skips them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" lintian
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" bash "$root/scripts/package.sh"
package=$(ls "$root"/build-package/zurbaty_*_"$(dpkg --print-architecture)".deb)
changes=$(ls "$root"/build-package/zurbaty_*_"$(dpkg --print-architecture)".changes)
contents=$(dpkg-deb --contents "$package")
for path in ./usr/games/zurbaty ./usr/share/games/zurbaty/help.txt ./usr/share/man/man6/zurbaty.6.gz \
            ./usr/share/doc/zurbaty/copyright ./usr/share/doc/zurbaty/changelog.Debian.gz; do
    grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; exit 1; }
done
# On a Wayland session the game runs natively only with Qt's Wayland platform; the desktops'
# SVG icons need Qt's SVG icon engine.
recommends=$(dpkg-deb --field "$package" Recommends)
for wanted in qt6-wayland "qt6-svg-plugins | libqt6svg6"; do
    grep -qF "$wanted" <<<"$recommends" || { echo "the package does not recommend $wanted: '$recommends'"; exit 1; }
done
# It fails only when it cannot check; what it found is read from its report. On its standard
# error it says only that it runs as root.
report=$(lintian --fail-on none --display-info --pedantic "$changes" 2>/dev/null)
echo "$report"
source "$root/scripts/lintian-tags.sh"
if [ -n "$(unexplained_tags <<<"$report")" ]; then
    echo "lintian found tags without a reason in $(basename "$changes") and the files it lists"
    exit 1
fi
echo "lintian: every tag in $(basename "$changes") and the files it lists has its reason"
