#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the README's commands where a new user meets them: a minimal Debian of the release
# named (bookworm, the default, trixie or forky), made with debootstrap from the mirror this
# machine's apt uses, holding a clone of the commit under test and nothing of ours. There a
# contributor's `bash scripts/quick-test.sh` must pass first; then `bash scripts/play.sh` must bring up the window "Зурбаты" (on an X server of this
# machine's, as a desktop would give it) and keep it running; then `bash scripts/package.sh`
# must build the .deb and apt must install it, and the installed game must start from its
# data folder. Last, the .deb goes into a second minimal system of the same release that
# never had a build package: apt installs it there, and the installed game plays a new
# game's track (into SDL's disk driver). With --test-suite, `bash scripts/test.sh --once`
# (the suite, the test desktops from a Cyrillic path, lintian) runs in the first system in
# place of the quick check; --keep-package DIR copies the .deb built there into DIR; --also-install DEB
# plays that package too, on a clean system of its own; --only-install DEB does that alone. With
# --test-lock FILE the test desktops take that lock (scripts/test-lock.sh), which the system
# shares with this machine's.
# Usage: scripts/check-fresh-machine.sh [--test-suite] [--keep-package DIR] [--also-install DEB]
#        [--only-install DEB] [--test-lock FILE] [RELEASE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
title="Зурбаты"
usage="usage: scripts/check-fresh-machine.sh [--test-suite] [--keep-package DIR] [--also-install DEB] [--only-install DEB] [--test-lock FILE] [bookworm|trixie|forky]"
test_suite=false
keep_package=""
also_install=""
only_install=""
test_lock=""
release=bookworm
while [ $# -gt 0 ]; do
    case $1 in
    --test-suite) test_suite=true ;;
    --keep-package) keep_package=${2:?$usage}; shift ;;
    --also-install) also_install=$(realpath "${2:?$usage}"); shift ;;
    --only-install) only_install=$(realpath "${2:?$usage}"); shift ;;
    --test-lock) test_lock=$(realpath "${2:?$usage}"); shift ;;
    bookworm|trixie|forky) release=$1 ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
declare -A release_names=([bookworm]="Debian 12" [trixie]="Debian 13" [forky]="Debian 14")
# The new system is of this machine's architecture, and so is the package built there.
architecture=$(dpkg --print-architecture)
name=${release_names[$release]}
# The lock's folder, as the new systems see it.
shared_lock=/run/zurbaty-test-lock/$(basename "$test_lock")
source "$root/scripts/packages.sh"
source "$root/scripts/debian-sources.sh"
bash "$root/scripts/install-deps.sh" "${FRESH_MACHINE_PACKAGES[@]}"

work=$(mktemp -d -p /var/tmp zurbaty-fresh.XXXXXX)
system="$work/system"
# The minimal system as debootstrap made it, copied for each clean system.
base="$work/base"
# Outside the new system, which goes: kept when a step fails.
logs=$(mktemp -d -p /var/tmp zurbaty-fresh-logs.XXXXXX)
mkdir -p "$system"
# What to undo, kept in files: the steps run in subshells.
pids="$work/pids"
mounts="$work/mounts"
touch "$pids" "$mounts"

keep_logs=false
cleanup() {
    set +e
    # The processes started here, and every process still running inside the new system.
    local all pid proc
    all=$(cat "$pids")
    for proc in /proc/[0-9]*; do
        case $(readlink "$proc/root" 2>/dev/null) in
        "$work"/*) all+=" ${proc#/proc/}" ;;
        esac
    done
    for pid in $all; do kill "$pid" 2>/dev/null; done
    sleep 1
    for pid in $all; do kill -9 "$pid" 2>/dev/null; done
    tac "$mounts" | while read -r mounted; do
        umount "$mounted" || umount --lazy "$mounted"
    done
    $keep_logs || rm -rf "$logs"
    # Never delete through a mount that is still there.
    if ! grep -q " $work/" /proc/mounts; then
        rm -rf "$work"
    else
        echo "left $work: something is still mounted there" >&2
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The first line that says what failed: a failed test or build first, then anything that
# reads like an error, leaving out what apt and ALSA print in passing.
first_error() {
    local line
    line=$(grep -m1 -E 'FAIL!|CMake Error|error:|^E: |\*\*\* \[|Error [0-9]' "$1" ||
           grep -v -E 'invoke-rc.d|debconf|ALSA lib|^W: ' "$1" |
           grep -m1 -E '[Ee]rror|ERROR|FAILED|[Ff]ailed|[Ff]atal|not found|No such|does not exist|[Cc]annot|[Cc]ould not|Unable' ||
           tail -n 1 "$1")
    echo "$line"
}

started=$SECONDS
steps=0
# step NAME COMMAND...: runs a step in a subshell that stops at its first failing command,
# into its own log; prints how long it took and the lines the step marks "result: ", and on
# failure the first error line and the log's end, and stops.
step() {
    local name=$1 log begin=$SECONDS status
    shift
    steps=$((steps + 1))
    log="$logs/step-$steps.log"
    set +e
    (set -e; "$@") >"$log" 2>&1
    status=$?
    set -e
    if [ $status -eq 0 ]; then
        printf '%-56s %4d s\n' "$name" $((SECONDS - begin))
        sed -n 's/^result: /    /p' "$log"
        return
    fi
    printf '%-56s FAILED after %d s\n' "$name" $((SECONDS - begin))
    echo "first error: $(first_error "$log")"
    echo "--- end of $log (kept):"
    tail -n 30 "$log"
    keep_logs=true
    exit 1
}

# The command line that runs COMMAND... in the system at ROOT with a clean environment, in
# $command_line. Each program on it execs the next, so one started from it in the background
# is $! all the way to the game.
system_command() {
    local target=$1
    shift
    command_line=(chroot "$target" /usr/bin/env -i HOME=/root
                  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/usr/games:/sbin:/bin
                  LANG=C.UTF-8 DISPLAY="$display" ${test_lock:+ZURBATY_TEST_LOCK=$shared_lock} "$@")
}
in_system() {
    system_command "$system" "$@"
    "${command_line[@]}"
}

# mount_into ROOT SOURCE FOLDER MOUNT-ARGUMENTS...
mount_into() {
    mkdir -p "$1$3"
    mount "${@:4}" "$2" "$1$3"
    echo "$1$3" >> "$mounts"
}

make_system() {
    local mirror script=/usr/share/debootstrap/scripts/$release
    mirror=$(debian_sources "$release" | awk -v release="$release" '$3 == release { print $2; exit }')
    [ -n "$mirror" ] || { echo "error: this machine's apt names no mirror for $release"; return 1; }
    echo "mirror: $mirror"
    # An older debootstrap knows the release in testing only as sid, whose script serves it.
    [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
    debootstrap --variant=minbase "$release" "$system" "$mirror" "$script"
    debian_sources "$release" > "$system/etc/apt/sources.list"
    test_mirror_apt_options "$release" > "$system/etc/apt/apt.conf.d/99test-mirror"
    cp /etc/resolv.conf "$system/etc/resolv.conf"
    cp -a "$system" "$base"
}

# What a running Debian has: its root is a mount (a new mount namespace makes its mounts
# private from there down), the cgroup2 hierarchy is at /sys/fs/cgroup (GNOME's first-start
# test runs a user manager in a cgroup of its own), and /dev/shm is a tmpfs that every user
# may write (sway's keymaps go there), not the folder of /dev's bind mount. The system
# reaches this machine's X server through its abstract socket, and keeps /tmp/.X11-unix its
# own: an X server started there, finding no lock file of the display in its /tmp, removes
# that display's socket file before it tries the display, and so would take this machine's
# from its other clients.
mount_system() {
    local target=$1
    mount_into "$target" "$target" / --bind
    mount_into "$target" proc /proc -t proc
    mount_into "$target" sysfs /sys -t sysfs
    mount_into "$target" cgroup2 /sys/fs/cgroup -t cgroup2
    mount_into "$target" /dev /dev --bind
    mount_into "$target" devpts /dev/pts -t devpts
    mount_into "$target" shm /dev/shm -t tmpfs -o mode=1777
    mkdir -p -m 1777 "$target/tmp/.X11-unix"
    if [ -n "$test_lock" ]; then
        mount_into "$target" "$(dirname "$test_lock")" "$(dirname "$shared_lock")" --bind
    fi
}

clone_commit() {
    git clone --quiet --no-hardlinks "$root" "$system/root/zurbaty"
    git -C "$system/root/zurbaty" checkout --quiet --detach "$(git -C "$root" rev-parse HEAD)"
    git -C "$system/root/zurbaty" log -1 --format='commit %h %s'
}

# The X server a desktop already runs; the new system reaches it through its socket. It
# chooses a free display itself and names it once it listens.
display_file="$work/display"
# It stands for the desktop that the system's programs (and the test desktops' buses) reach, so
# it runs at the normal priority, in a session of its own, whatever priority this check has.
start_display() {
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" </dev/null >"$logs/xvfb.log" 2>&1 &
    echo $! >> "$pids"
    echo $! >"$work/display-server"
    renice --priority 0 -p $! >/dev/null
    ionice --class best-effort -p $!
    for _ in $(seq 50); do
        if [ -s "$display_file" ]; then
            echo "Xvfb on :$(cat "$display_file")"
            return
        fi
        sleep 0.1
    done
    echo "error: Xvfb did not start"
    return 1
}

# The ids of the windows titled "Зурбаты" whose _NET_WM_PID is PID; fails if the X server
# could not be asked. Each question has 5 s: an xwininfo -tree once waited 33 minutes for a
# reply while the game started, its X server answering every other client.
windows_of() {
    local id tree
    tree=$(DISPLAY=$display timeout 5 xwininfo -root -tree 2>/dev/null) || return 1
    for id in $(awk -v t="\"$title\"" 'index($0, t) { print $1 }' <<<"$tree"); do
        DISPLAY=$display timeout 5 xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" && echo "$id"
    done
    return 0
}

# How the X server is now, for a failure's message: whether it runs and answers here.
display_state() {
    local server
    server=$(cat "$work/display-server")
    if ! kill -0 "$server" 2>/dev/null; then
        echo "its X server (process $server) has ended"
    elif DISPLAY=$display timeout 5 xwininfo -root >/dev/null 2>&1; then
        echo "its X server on $display answers here"
    else
        echo "its X server (process $server) runs but does not answer on $display"
    fi
}

# wait_for_window PID PROGRAM LIMIT: within LIMIT seconds the process PID, running PROGRAM
# (its path as this machine sees it), shows its own window "Зурбаты", whose id is then in $window.
wait_for_window() {
    local pid=$1 program=$2 limit=$3 waited=0 running
    until window=$(windows_of "$pid" | head -n 1); [ -n "$window" ]; do
        kill -0 "$pid" 2>/dev/null || { echo "error: the program ended before its window appeared; $(display_state)"; return 1; }
        [ $waited -lt "$limit" ] || { echo "error: no window \"$title\" of process $pid after $limit s"; return 1; }
        sleep 1
        waited=$((waited + 1))
    done
    running=$(readlink "/proc/$pid/exe")
    [ "$running" = "$program" ] || { echo "error: the window is process $pid's, which runs $running, not $program"; return 1; }
    echo "window \"$title\" shown by process $pid ($program)"
}

# game_window_shows PID PROGRAM LIMIT: within LIMIT seconds the process PID, running PROGRAM
# (a path in the new system), shows its own window "Зурбаты"; it is still running 5 s later.
# Then it is stopped, and its window is gone.
game_window_shows() {
    local pid=$1 window left
    wait_for_window "$pid" "$system$2" "$3"
    sleep 5
    kill -0 "$pid" 2>/dev/null || { echo "error: the program ended within 5 s of showing its window"; return 1; }
    echo "still running 5 s later"
    kill "$pid"
    wait "$pid" || true
    left=$(windows_of "$pid") || left=$(windows_of "$pid") || { echo "error: the X server did not answer"; return 1; }
    [ -z "$left" ] || { echo "error: the window stayed after its program ended"; return 1; }
    echo "stopped"
}

play_from_readme() {
    system_command "$system" bash -c 'cd /root/zurbaty && exec bash scripts/play.sh'
    "${command_line[@]}" &
    local pid=$!
    echo "$pid" >> "$pids"
    # Installing the build packages and building come first.
    game_window_shows "$pid" /root/zurbaty/build-play/zurbaty 2400
}

package_and_install() {
    # The tests ran above: the build skips them.
    in_system bash -c 'cd /root/zurbaty && DEB_BUILD_OPTIONS=nocheck bash scripts/package.sh'
    in_system bash -c 'cd /root/zurbaty && DEBIAN_FRONTEND=noninteractive apt-get install -y ./build-package/zurbaty_*_"$(dpkg --print-architecture)".deb'
    if [ -n "$keep_package" ]; then
        mkdir -p "$keep_package"
        cp "$system"/root/zurbaty/build-package/zurbaty_*_"$architecture".deb "$keep_package/"
        echo "kept in $keep_package"
    fi
}

# The installed game's command and folder, as its menu entry in the system at ROOT names them.
menu_entry() {
    local entry="$1/usr/share/applications/org.zurbaty.zurbaty.desktop"
    program=$(sed -n 's/^Exec=//p' "$entry")
    folder=$(sed -n 's/^Path=//p' "$entry")
    echo "Exec=$program Path=$folder"
    [ "$program" = /usr/games/zurbaty ] || { echo "error: the menu entry starts $program"; return 1; }
}

start_installed() {
    local program folder
    menu_entry "$system"
    system_command "$system" bash -c "cd '$folder' && exec '$program'"
    "${command_line[@]}" &
    local pid=$!
    echo "$pid" >> "$pids"
    game_window_shows "$pid" "$program" 60
}

# The loudest sample of the 16-bit samples in FILE from byte OFFSET on.
loudest_sample() {
    od -An -v -td2 -j "$2" "$1" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

# play_on_clean_system DEB NAME: a copy of the minimal system, with the package installed by
# apt and nothing else; there the installed game starts from its menu entry's folder, Ctrl+N
# starts a game, and its track is heard in what SDL's disk driver writes.
play_on_clean_system() {
    local deb=$1 clean="$work/$2" program folder pid window music loudest package
    cp -a "$base" "$clean"
    mount_system "$clean"
    cp "$deb" "$clean/root/"
    system_command "$clean" bash -c "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y /root/$(basename "$deb")"
    "${command_line[@]}"
    for package in build-essential cmake qt6-base-dev libsdl2-mixer-dev; do
        system_command "$clean" dpkg-query -W -f='${db:Status-Status}' "$package"
        if [ "$("${command_line[@]}" 2>/dev/null)" = installed ]; then
            echo "error: the build package $package is installed"
            return 1
        fi
    done
    menu_entry "$clean"
    music=/tmp/music.raw
    system_command "$clean" bash -c "cd '$folder' && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$music exec '$program'"
    "${command_line[@]}" &
    pid=$!
    echo "$pid" >> "$pids"
    wait_for_window "$pid" "$clean$program" 60
    DISPLAY=$display xdotool windowfocus --sync "$window"
    sleep 1
    DISPLAY=$display xdotool key ctrl+n
    # SDL's disk driver writes the output as it plays: two seconds, 44100 stereo 16-bit frames a second.
    for _ in $(seq 100); do
        [ "$(stat -c %s "$clean$music" 2>/dev/null || echo 0)" -ge 352800 ] && break
        sleep 0.1
    done
    loudest=$(loudest_sample "$clean$music" 0)
    echo "result: the new game's track: $(stat -c %s "$clean$music" 2>/dev/null || echo 0) bytes written, loudest sample $loudest"
    [ "$loudest" -gt 1000 ] || { echo "error: no music was heard"; return 1; }
    kill "$pid"
    wait "$pid" || true
    echo "stopped"
}

step "a minimal $name (debootstrap)" make_system
step "an X server" start_display
display=":$(cat "$display_file")"
if [ -n "$only_install" ]; then
    step "$(basename "$only_install") on a clean $name: installed, plays a game" play_on_clean_system "$only_install" clean-other
    printf '%-56s %4d s\n' "fresh $name checked in" $((SECONDS - started))
    exit 0
fi
step "its mounts" mount_system "$system"
step "clone of the commit under test" clone_commit
if $test_suite; then
    step "bash scripts/test.sh --once" in_system bash -c 'cd /root/zurbaty && bash scripts/test.sh --once'
else
    # Before any test desktop's packages are there, as a contributor's machine may be.
    step "bash scripts/quick-test.sh" in_system bash -c 'cd /root/zurbaty && bash scripts/quick-test.sh'
fi
step "bash scripts/play.sh: the window appears" play_from_readme
step "bash scripts/package.sh and apt-get install ./...deb" package_and_install
step "the installed game starts from its menu entry's folder" start_installed
step "the package on a clean $name: installed, plays a game" play_on_clean_system \
    "$(ls "$system"/root/zurbaty/build-package/zurbaty_*_"$architecture".deb)" clean
if [ -n "$also_install" ]; then
    step "$(basename "$also_install") on a clean $name: installed, plays a game" play_on_clean_system "$also_install" clean-other
fi
printf '%-56s %4d s\n' "fresh $name checked in" $((SECONDS - started))
