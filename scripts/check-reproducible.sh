#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the source package twice with reprotest, in a fresh system of the release named
# (trixie, the default, bookworm or forky) that holds build-essential, the Build-Depends and
# reprotest's tools, and fails unless the two builds' packages are the same bit for bit. The
# second build varies all reprotest can here: the build path, the time, the time zone, the
# locale, the umask, the file order (disorderfs), the user and group, the home folder, the
# number of CPUs, the kernel, the host and domain names, the environment, PATH and ASLR.
# Usage: scripts/check-reproducible.sh [RELEASE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-trixie}
case $release in
bookworm|trixie|forky) ;;
*) echo "usage: scripts/check-reproducible.sh [bookworm|trixie|forky]" >&2; exit 2 ;;
esac
source "$root/scripts/packages.sh"
source "$root/scripts/debian-sources.sh"
bash "$root/scripts/install-deps.sh" "${PACKAGE_CHECK_PACKAGES[@]}"
work=$(mktemp -d -p /var/tmp zurbaty-reprotest.XXXXXX)
trap 'rm -rf "$work"' EXIT
system="$work/system"
began=$SECONDS

bash "$root/scripts/package.sh" --source-only "$work/source" >"$work/source.log" 2>&1 ||
    { cat "$work/source.log"; exit 1; }
echo "the source package: $(cd "$work/source" && ls ./*.dsc)"

mapfile -t sources < <(debian_sources "$release")
apt_options=$(test_mirror_apt_options "$release")
# Debian 12's reprotest runs "sudo -h localhost", which Debian's sudo refuses.
[ "$release" != bookworm ] || { echo "error: Debian 12's reprotest cannot vary the user"; exit 2; }
tools=(debhelper reprotest faketime disorderfs fuse3 sudo locales-all diffoscope-minimal)
included=$(IFS=,; echo "${BUILD_PACKAGES[*]},${QUICK_TEST_PACKAGES[*]},${tools[*]}")
# mmdebstrap's mounts are in a namespace of its own, and go with it however it ends.
unshare --mount --propagation private mmdebstrap --quiet --variant=buildd ${apt_options:+--aptopt="$apt_options"} --include="$included" \
    --customize-hook='chroot "$1" useradd --create-home reprotest-builder' \
    --customize-hook='ln -sf /proc/self/mounts "$1/etc/mtab"' \
    "$release" "$system" "${sources[@]}"
cp "$work/source/"* "$system/srv/"
echo "a $release system with the build's and reprotest's packages: $((SECONDS - began)) s"

# reprotest picks the CPUs of its varied build among the first $(nproc): only where those are
# the ones this process may use.
variations="+all,user_group.available+=reprotest-builder:reprotest-builder,domain_host.use_sudo=1"
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
if [ "$allowed" != "0-$(($(nproc) - 1))" ] && [ "$(nproc)" -gt 1 ]; then
    echo "the CPU count is not varied: this process may use CPUs $allowed only"
    variations+=",-num_cpus"
fi
# The mounts are the system's alone, and go with it. The builds' output goes to a log: what
# was varied and the verdict are shown, and the log's end when it fails.
status=0
unshare --mount --propagation private bash -euc '
    system=$1
    shift
    mount --bind /dev "$system/dev"
    mount -t proc proc "$system/proc"
    mount -t sysfs sysfs "$system/sys"
    mount -t tmpfs tmpfs "$system/tmp"
    chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        sh -c "cd /srv && reprotest --verbosity=1 --vary=\"$1\" --store-dir=/srv/artifacts *.dsc -- null"
' reprotest "$system" "$variations" >"$work/reprotest.log" 2>&1 || status=$?
grep -E '^INFO:reprotest(\.build)?: *(build "|[A-Z_]+ variation)' "$work/reprotest.log" || true
if [ $status -ne 0 ]; then
    tail -n 150 "$work/reprotest.log"
    echo "reprotest failed ($status)"
    exit 1
fi
sed -n '/^=====/,$p' "$work/reprotest.log"
echo "reprotest: reproducible ($((SECONDS - began)) s in all)"
