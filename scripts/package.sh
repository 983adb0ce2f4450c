#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game's source package and, from it, its Debian packages, as a maintainer's machine
# does, into build-package/: the upstream tarball of the files git tracks or would track and
# the source package around it, unpacked afresh and built there by dpkg-buildpackage, with
# the quick tests unless DEB_BUILD_OPTIONS=nocheck. The clean builders' way is
# scripts/check-source-package.sh.
# Install it with: apt-get install ./build-package/zurbaty_1.0-1_$(dpkg --print-architecture).deb
# Usage: scripts/package.sh [--source-only DIR]: with --source-only, the source package alone,
# into DIR, a new or empty folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
out="$root/build-package"
source_only=false
if [ "${1:-}" = --source-only ]; then
    source_only=true
    out=$(realpath -m "${2:?usage: scripts/package.sh [--source-only DIR]}")
    bash "$root/scripts/install-deps.sh" dpkg-dev git xz-utils
else
    bash "$root/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${QUICK_TEST_PACKAGES[@]}" debhelper dpkg-dev git
fi
source=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
upstream=${version%-*}
$source_only || rm -rf "$out"
mkdir -p "$out"
[ -z "$(ls -A "$out")" ] || { echo "error: $out is not empty" >&2; exit 1; }
cd "$out"
# files PATHSPEC...: a tarball of the files git tracks or would track (a file deleted but not
# yet staged is listed and missing: skipped), in the folder $source-$upstream, the same bytes
# from any folder at any time.
files() {
    git -C "$root" ls-files -z --cached --others --exclude-standard -- "$@" |
        tar -C "$root" --null -T - --ignore-failed-read --sort=name --owner=0 --group=0 --numeric-owner \
            --mode=go-w --mtime="@$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)" \
            --transform="s,^,$source-$upstream/," -cf - 2>/dev/null
}
# The upstream tarball is the game without its packaging, which the source package adds.
files . ':!debian' | xz -9 >"${source}_$upstream.orig.tar.xz"
tar -xf "${source}_$upstream.orig.tar.xz"
files debian | tar -xf -
dpkg-source --build "$source-$upstream"
rm -rf "$source-$upstream"
if $source_only; then
    exit 0
fi
dpkg-source --extract "${source}_$version.dsc" "$source-$upstream"
(cd "$source-$upstream" && dpkg-buildpackage --build=full --no-sign)
ls -l "$out"/*.deb
