# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the checks that make fresh Debian systems.
# debian_sources RELEASE: the release's suites as one-line sources, on the mirrors this
# machine's apt reads for its own (bookworm, bookworm-updates, bookworm-security).
debian_sources() {
    apt-get indextargets --format '$(SITE) $(RELEASE)' 'Created-By: Packages' | sort -u |
        awk -v release="$1" '$2 ~ /^bookworm/ { sub(/^bookworm/, release, $2); print "deb " $1 " " $2 " main" }'
}
# The mirror serves testing's Release files past their Valid-Until date; only the test systems,
# never a user's, take them so.
test_mirror_apt_options() {
    [ "$1" != forky ] || echo 'Acquire::Check-Valid-Until "false";'
}
