#!/usr/bin/env bash
# Runs the test command in a Debian root of another release, as on a fresh machine of it:
#   bash scripts/debian-root.sh VERSION [CTEST ARGS...]      e.g. 13, or: 13 -R e2e
# (bash scripts/test.sh --debian VERSION [CTEST ARGS...] calls this.)
#   - makes build/debian-VERSION/root once with mmdebstrap (minbase, amd64 and i386, plus git)
#     from Debian's packages, and reuses it;
#   - copies this work tree (without build/) to /orvalic in the root, keeping the root's own
#     /orvalic/build between runs;
#   - runs `bash scripts/test.sh CTEST ARGS...` there under chroot, with fresh proc, sysfs,
#     devpts and tmpfs mounts and no host directory bound in, so that it installs and builds
#     everything itself;
#   - on every way out, a failure and an interrupt included, ends every process left in the
#     root and undoes every mount it made.
# Exits with the inner test command's status. Needs root (or sudo) and shares the host's
# network, as CI does.
set -euo pipefail
ORVA_TOOL=debian-root
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
# shellcheck source-path=SCRIPTDIR source=../tests/env/lib.sh
. "$root/tests/env/lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 VERSION [CTEST ARGS...]" >&2; exit 2; }
version=$1
shift
case $version in
    12) suite=bookworm ;;
    13) suite=trixie ;;
    *) orva_die "no Debian $version here: 12 (bookworm) or 13 (trixie)" ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    exec sudo bash "$0" "$version" "$@"
fi
ORVA_TOOL=debian-$version

dir=$root/build/debian-$version
chroot_dir=$dir/root
# What the root is made from; a root with another stamp is made again.
stamp="mmdebstrap --variant=minbase --architectures=amd64,i386 --include=git $suite"

# The mounts below the root, deepest first.
mounts_below() { findmnt -rn -o TARGET | awk -v dir="$1" 'index($0, dir "/") == 1' | sort -r; }

# Processes whose root directory is the chroot: what the tests inside left running.
processes_inside() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [ "$(readlink "$link" 2>/dev/null)" = "$chroot_dir" ] && echo "$pid"
    done
}

cleanup() {
    local -a pids
    local i mount
    # The test command inside stops its own displays and servers; this catches what an
    # interrupt or a failure left behind.
    # Terminated first, so that the test command inside stops its own servers; killed after
    # ten seconds.
    for (( i = 0; i < 30; i++ )); do
        mapfile -t pids < <(processes_inside)
        [ ${#pids[@]} -gt 0 ] || break
        if [ "$i" -eq 0 ]; then
            orva_log "ending ${#pids[@]} processes left in the root"
            kill -TERM "${pids[@]}" 2>/dev/null || true
        elif [ "$i" -ge 20 ]; then
            kill -KILL "${pids[@]}" 2>/dev/null || true
        fi
        sleep 0.5
    done
    [ ${#pids[@]} -eq 0 ] || orva_log "processes still in the root: ${pids[*]}"
    while read -r mount; do
        [ -n "$mount" ] || continue
        umount "$mount" 2>/dev/null || umount -l "$mount" || orva_log "cannot unmount $mount"
    done < <(mounts_below "$chroot_dir")
}

make_root() {
    local started new=$dir/root.new
    started=$(orva_now)
    if ! command -v mmdebstrap >/dev/null; then
        orva_log "installing mmdebstrap"
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
    fi
    [ -z "$(mounts_below "$dir")" ] || orva_die "something is still mounted below $dir: $(mounts_below "$dir")"
    orva_log "making a Debian $version ($suite) root in $chroot_dir (once; about a minute)"
    rm -rf "$new" "$chroot_dir"
    mkdir -p "$dir"
    # No mirror named: mmdebstrap takes Debian's own, with the release's updates and security.
    if ! mmdebstrap --variant=minbase --architectures=amd64,i386 --include=git "$suite" "$new" \
            >"$dir/mmdebstrap.log" 2>&1; then
        tail -n 20 "$dir/mmdebstrap.log" >&2
        orva_die "mmdebstrap failed (see $dir/mmdebstrap.log)"
    fi
    echo "$stamp" >"$new/.orva-root"
    mv "$new" "$chroot_dir"
    orva_log "root ready in $(orva_elapsed "$started") s"
}

trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cleanup   # what an earlier run that was killed outright may have left
if ! [ -f "$chroot_dir/.orva-root" ] || [ "$(cat "$chroot_dir/.orva-root")" != "$stamp" ]; then
    make_root
fi

# The work tree as it is now, changes not yet committed included; the root's build/ stays.
orva_log "copying the work tree to $chroot_dir/orvalic"
mkdir -p "$chroot_dir/orvalic"
find "$chroot_dir/orvalic" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
tar -C "$root" --exclude=./build -cf - . | tar -C "$chroot_dir/orvalic" --no-same-owner -xf -
# A linked work tree's .git names a git directory outside, out of the root's reach: the copy
# gets a repository of its own with the same files, for the checks that list them (lint).
if [ ! -d "$root/.git" ]; then
    rm -f "$chroot_dir/orvalic/.git"
    git -C "$chroot_dir/orvalic" init -q
    git -C "$chroot_dir/orvalic" add -A
fi
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf"

# Fresh instances only: a host directory bound in could be reached from inside, or removed
# with the root by a careless rm -rf.
mount -t proc proc "$chroot_dir/proc"
mount -t sysfs -o ro sysfs "$chroot_dir/sys"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$chroot_dir/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$chroot_dir/dev/shm"

orva_log "running bash scripts/test.sh $* in the root (the first run installs and builds: a few minutes)"
started=$(orva_now)
# In the background, so that a signal reaches the traps at once rather than after the run.
chroot "$chroot_dir" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" CI="${CI:-}" \
    bash -c 'cd /orvalic && exec bash scripts/test.sh "$@"' test.sh "$@" </dev/null &
status=0
wait $! || status=$?
# The packages that the set-up downloaded are installed: 650 MB that the root does not need.
chroot "$chroot_dir" apt-get clean || true
orva_log "the test command in Debian $version exited $status after $(orva_elapsed "$started") s"
exit "$status"
