# Sourced: a Debian 13 root with Wine 10, beside the system's Wine 8, so that
# the Wine test programs run under both generations. Defines
#   ensure_wine10_root        (setup.sh, as root) makes the root once and
#                             reuses it while its completion stamp matches;
#   wine10_skip_reason        why this machine cannot run programs in the root,
#                             or nothing when it can;
#   wine10_mount, wine10_unmount   the run's bind mounts into the root, and
#                             every mount under the root undone;
#   wine10_processes, wine10_stop_processes   what runs in the root, and
#                             ending what one run left in it.
# Mounts are made in a mount namespace of the run's own (unshare), so that even
# a run killed outright leaves none behind; the trap of the run undoes them too.
. "$(dirname "${BASH_SOURCE[0]}")/i386_programs.sh"

wine10_root=${TQ7_WINE10_ROOT:-/var/lib/tq7_sheet/debian13}
wine10_stamp=$wine10_root/.tq7_sheet_complete
wine10_suite=trixie

# What the root holds besides Debian's minimal base: 32-bit Wine, ctest to run
# the same test list, the locales and the Japanese font of the Japanese pass.
wine10_packages() {
    local packages=(wine wine32:i386 cmake locales fonts-ipafont-gothic)
    # Under emulation a native wineserver, as on the system itself (setup.sh).
    [ -z "$(i386_interpreter)" ] || packages+=(wine64)
    echo "${packages[@]}"
}

wine10_fail() {
    echo "setup: $*" >&2
    exit 1
}

# The mount points under the root, deepest first, from /proc/mounts (where a
# space in a path reads \040).
wine10_mounts() {
    awk -v root="$wine10_root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/mounts |
        sed 's/\\040/ /g' | sort -r
}

# Undoes every mount under the root; fails when one stays.
wine10_unmount() {
    local point
    while IFS= read -r point; do
        umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
    done < <(wine10_mounts)
    [ -z "$(wine10_mounts)" ] || {
        echo "wine10: still mounted under $wine10_root:" $(wine10_mounts) >&2
        return 1
    }
}

# The pids of the processes whose root directory is the Debian 13 root and,
# when one is named (mnt:[4026532]), whose mount namespace is that one: the
# processes of one run, not of another run beside it.
wine10_processes() {
    local namespace=${1:-} entry root
    for entry in /proc/[0-9]*; do
        root=$(readlink "$entry/root" 2>/dev/null) || continue
        [ "$root" = "$wine10_root" ] || continue
        [ -z "$namespace" ] || [ "$(readlink "$entry/ns/mnt" 2>/dev/null)" = "$namespace" ] || continue
        echo "${entry#/proc/}"
    done
}

# Ends what still runs in the root in the mount namespace NAMESPACE (a
# wineserver left by a failed run): asked to end first, then killed.
wine10_stop_processes() {
    local namespace=$1 pids waited
    pids=$(wine10_processes "$namespace")
    [ -n "$pids" ] || return 0
    kill $pids 2>/dev/null || true
    for waited in $(seq 1 50); do
        pids=$(wine10_processes "$namespace")
        [ -n "$pids" ] || return 0
        sleep 0.1
    done
    kill -9 $pids 2>/dev/null || true
}

# Binds PATH into the root at the same path; ro as a second argument makes it
# read-only there. A file (the X socket) is bound onto an empty file.
wine10_bind() {
    local source=$1 target=$wine10_root$1
    if [ -d "$source" ]; then
        mkdir -p "$target"
    else
        mkdir -p "$(dirname "$target")"
        [ -e "$target" ] || : >"$target"
    fi
    mount --bind "$source" "$target"
    if [ "${2:-}" = ro ]; then mount -o remount,bind,ro "$target"; fi
}

# The mounts a run needs: the root's own /proc, a /tmp and a /dev/shm of the
# run's own (gone with it, whatever Wine leaves there), and what is named: each
# PATH at the same path, ro:PATH read-only. Nothing else of the system is
# visible inside.
wine10_mount() {
    local path
    mkdir -p "$wine10_root/proc" "$wine10_root/dev/shm" "$wine10_root/tmp"
    mount -t proc proc "$wine10_root/proc"
    mount -t tmpfs -o size=256m,mode=1777 tmpfs "$wine10_root/dev/shm"
    mount -t tmpfs -o size=512m,mode=1777 tmpfs "$wine10_root/tmp"
    for path in "$@"; do
        case $path in
            ro:*) wine10_bind "${path#ro:}" ro ;;
            *) wine10_bind "$path" ;;
        esac
    done
}

# Why programs in the root cannot run here, or nothing. 32-bit programs run
# natively, or through an emulator that the kernel opened when it was
# registered (binfmt_misc's F flag): only then does it serve a chroot, where
# the emulator's own path does not exist.
wine10_skip_reason() {
    wine10_decision "$(i386_interpreter)" "$(i386_binfmt_flags)"
}

# The decision itself, from the interpreter and the flags of its registration.
wine10_decision() {
    local interpreter=$1 flags=$2
    [ -z "$interpreter" ] && return
    [[ "$flags" == *F* ]] && return
    echo "32-bit programs run through $interpreter, registered without binfmt_misc's F flag:" \
        "it cannot serve the Debian 13 root"
}

# Runs a command inside the root with the root's /proc, in a mount namespace
# of its own, the mounts undone when it ends.
wine10_chroot_setup() {
    unshare --mount --propagation private bash -c '
        set -euo pipefail
        . "$1"
        shift
        trap wine10_unmount EXIT
        wine10_mount
        chroot "$wine10_root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
            DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"
    ' wine10_chroot_setup "${BASH_SOURCE[0]}" "$@"
}

# Makes the root, or reuses it when its stamp names the same packages. An
# unfinished root (no stamp) is removed and made anew, after every mount under
# it is undone and no process runs in it.
ensure_wine10_root() {
    local packages keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    packages=$(wine10_packages)
    if [ -f "$wine10_stamp" ] && [ "$(cat "$wine10_stamp")" = "$packages" ]; then
        echo "Wine 10 root: $wine10_root, ready"
        return
    fi
    local started=$SECONDS
    [ -f "$keyring" ] || wine10_fail "the Debian archive keyring $keyring is missing: install debian-archive-keyring"
    if ! command -v debootstrap >/dev/null; then
        local install=(apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 debootstrap)
        DEBIAN_FRONTEND=noninteractive "${install[@]}" >/dev/null 2>&1 ||
            { apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${install[@]}" >/dev/null; } ||
            wine10_fail "could not install debootstrap"
    fi
    [ -z "$(wine10_processes)" ] ||
        wine10_fail "processes run in $wine10_root ($(wine10_processes | tr '\n' ' ')); it is left as it is"
    wine10_unmount || wine10_fail "could not undo the mounts under $wine10_root; it is left as it is"
    local log=${wine10_root%/*}/debian13-setup.log
    mkdir -p "${wine10_root%/*}"
    if [ ! -f "$wine10_stamp" ]; then
        echo "setup: making a Debian 13 root with Wine 10 in $wine10_root"
        rm -rf "$wine10_root"
        # Debian's archive only, checked against the system's archive keyring;
        # debootstrap's own mounts stay in a namespace that ends with it.
        unshare --mount --propagation private debootstrap --variant=minbase \
            --arch="$(dpkg --print-architecture)" --keyring="$keyring" \
            "$wine10_suite" "$wine10_root" "$(debian_archive)" >"$log" 2>&1 ||
            wine10_fail "debootstrap of Debian 13 failed (see $log)"
        rm -f "$wine10_root"/etc/apt/sources.list.d/*
        printf '%s\n' en_US.UTF-8 ja_JP.UTF-8 | sed 's/$/ UTF-8/' >"$wine10_root/etc/locale.gen"
    fi
    # The root's apt checks the archive against the system's keyring too.
    install -D -m 0644 "$keyring" "$wine10_root/etc/apt/keyrings/system-debian-archive-keyring.gpg"
    echo "deb [signed-by=/etc/apt/keyrings/system-debian-archive-keyring.gpg] $(debian_archive) $wine10_suite main" \
        >"$wine10_root/etc/apt/sources.list"
    cp -L /etc/resolv.conf "$wine10_root/etc/resolv.conf"
    # shellcheck disable=SC2086 # the package list splits into words
    wine10_chroot_setup sh -c "dpkg --add-architecture i386 && apt-get update -qq &&
        apt-get install -y -qq --no-install-recommends $packages && apt-get clean &&
        rm -rf /var/lib/apt/lists/* &&
        locale-gen" >>"$log" 2>&1 ||
        wine10_fail "installing Wine 10 in the Debian 13 root failed (see $log)"
    echo "$packages" >"$wine10_stamp"
    echo "Wine 10 root: $wine10_root, made in $((SECONDS - started)) s" \
        "($(du -sm "$wine10_root" | cut -f1) MB, $(wine10_chroot_setup wine --version))"
}
