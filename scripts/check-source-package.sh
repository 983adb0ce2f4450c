#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and checks the source package the way Debian's archive does, for the release named
# (bookworm, the default, trixie or forky), on this machine's architecture: sbuild builds it
# as a normal user, in unshare mode, in a clean chroot made by mmdebstrap (build-essential
# alone; sbuild adds the Build-Depends), with the build's tests; autopkgtest runs the package's
# tests on the installed package in a minimal system of the release, with its unshare runner;
# lintian of that release checks the .changes, the .dsc and the .deb. Run as root, the builds
# and tests run as the user zurbaty-builder, made if missing (with its subordinate ids).
# Usage: scripts/check-source-package.sh [--keep DIR] [RELEASE]; --keep copies what sbuild
# built into DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/check-source-package.sh [--keep DIR] [bookworm|trixie|forky]"
release=bookworm
keep=""
while [ $# -gt 0 ]; do
    case $1 in
    --keep) keep=$(realpath -m "${2:?$usage}"); shift ;;
    bookworm|trixie|forky) release=$1 ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
source "$root/scripts/debian-sources.sh"
source "$root/scripts/packages.sh"
bash "$root/scripts/install-deps.sh" "${PACKAGE_CHECK_PACKAGES[@]}"
architecture=$(dpkg --print-architecture)

builder=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    builder=zurbaty-builder
    id "$builder" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$builder"
fi
as_builder() {
    if [ "$(id -un)" = "$builder" ]; then
        "$@"
    else
        runuser -u "$builder" -- env HOME="$(getent passwd "$builder" | cut -d: -f6)" "$@"
    fi
}

work=$(mktemp -d -p /var/tmp zurbaty-source-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mapfile -t sources < <(debian_sources "$release")
apt_options=$(test_mirror_apt_options "$release")

steps_began=$SECONDS
# step NAME COMMAND...: runs the step, its output in its log; prints its time, or its log when
# it fails.
step() {
    local name=$1 begin=$SECONDS status=0
    shift
    set +e
    (set -e; "$@") >"$work/step.log" 2>&1
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        cat "$work/step.log"
        printf '%-56s FAILED (%d) after %d s\n' "$name" $status $((SECONDS - begin))
        exit 1
    fi
    printf '%-56s %4d s\n' "$name" $((SECONDS - begin))
    sed -n 's/^result: /    /p' "$work/step.log"
}

# mmdebstrap's mounts are in a namespace of its own, and go with it however it ends.
mmdebstrap() { unshare --mount --propagation private mmdebstrap "$@"; }

# chroot_tarball VARIANT FILE: a system of the release, as mmdebstrap makes it.
chroot_tarball() {
    mmdebstrap --variant="$1" --architecture="$architecture" ${apt_options:+--aptopt="$apt_options"} \
        "$release" "$2" "${sources[@]}"
    chown "$builder": "$2"
}

make_source_package() {
    bash "$root/scripts/package.sh" --source-only "$work/source"
    chown -R "$builder": "$work/source"
}

build_with_sbuild() {
    mkdir "$work/build"
    chown "$builder": "$work/build"
    # sbuild writes the build's log beside the packages; its end is shown when the build fails.
    # The upload's distribution is the changelog's; the chroot is the release's.
    (cd "$work/build" && as_builder sbuild --chroot-mode=unshare --chroot="$work/buildd.tar" \
        --dist="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Distribution)" \
        --arch="$architecture" --source --no-run-lintian --no-run-piuparts --no-run-autopkgtest \
        "$work/source/"*.dsc >/dev/null) || { tail -n 200 "$work/build/"*_"$architecture"-*.build; return 1; }
    grep -h -E '^(Status|Build-Time):|tests passed' "$work/build/"*_"$architecture"-*.build | sed 's/^/result: /'
    (cd "$work/build" && sha256sum ./*.deb) | sed 's/^/result: /'
}

test_installed() {
    install -d -o "$builder" "$work/autopkgtest"
    as_builder autopkgtest -U --output-dir "$work/autopkgtest" "$work/build/"*.dsc \
        "$work/build/"*_"$architecture".deb -- unshare --release "$release" --tarball "$work/minimal.tar"
    sed 's/^/result: /' "$work/autopkgtest/summary"
}

lint() {
    local inside=/srv/packages
    # A system of the release with its lintian, made and thrown away.
    mmdebstrap --variant=apt --architecture="$architecture" ${apt_options:+--aptopt="$apt_options"} --include=lintian \
        --customize-hook="mkdir -p \"\$1$inside\"" \
        --customize-hook="copy-in $(echo "$work/build/"*) $inside" \
        --customize-hook="chroot \"\$1\" lintian --version >\"$work/lintian.version\"" \
        --customize-hook="chroot \"\$1\" sh -c 'cd $inside && lintian --pedantic --display-info --fail-on none \
            *_$architecture.changes *.dsc *_$architecture.deb' >\"$work/lintian.txt\"" \
        "$release" /dev/null "${sources[@]}" 2>"$work/lintian-system.log" || { cat "$work/lintian-system.log"; return 1; }
    echo "result: $(cat "$work/lintian.version")"
    if [ -s "$work/lintian.txt" ]; then
        sed 's/^/result: /' "$work/lintian.txt"
    else
        echo "result: (no tag)"
    fi
    source "$root/scripts/lintian-tags.sh"
    [ -z "$(unexplained_tags <"$work/lintian.txt")" ] || { echo "lintian found tags without a reason"; return 1; }
}

cd "$work"
step "the source package (scripts/package.sh --source-only)" make_source_package
step "a $release chroot for building (mmdebstrap, buildd)" chroot_tarball buildd "$work/buildd.tar"
step "sbuild, unshare mode, as $builder" build_with_sbuild
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$work/build/"*.deb "$work/build/"*.changes "$work/build/"*.build "$keep/"
fi
step "a minimal $release for the tests (mmdebstrap, apt)" chroot_tarball apt "$work/minimal.tar"
rm "$work/buildd.tar"
step "autopkgtest, unshare runner, as $builder" test_installed
rm "$work/minimal.tar"
step "lintian of $release on the .changes, .dsc and .deb" lint
printf '%-56s %4d s\n' "$release: built, tested installed, lint-free" $((SECONDS - steps_began))
