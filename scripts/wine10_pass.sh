#!/usr/bin/env bash
# Runs the Wine test programs under Wine 10 in the Debian 13 root that setup.sh
# makes (wine10_root.sh): in English, in Japanese and at 120 dpi, each in a
# private prefix, on the caller's X display (DISPLAY, an Xvfb of the run's own).
#   wine10_pass.sh BUILD [ctest arguments]
# It runs in three stages. On the system it enters a mount namespace of its
# own, so that no mount can outlive it; there it binds into the root only the
# repository (read-only), the build tree (at the same paths) and the X socket
# (on a /tmp of its own), and undoes every mount when it ends, also on failure
# or interruption, after ending whatever of its own still runs in the root
# (its namespace, written to BUILD/wine10-namespace, names them); inside the
# root it runs the passes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
self=$here/scripts/wine10_pass.sh
build=$(cd "$1" && pwd)
shift

case ${TQ7_WINE10_STAGE:-} in
'')
    export TQ7_WINE10_STAGE=mounts
    exec unshare --mount --propagation private bash "$self" "$build" "$@"
    ;;
mounts)
    . "$here/scripts/wine10_root.sh"
    [ -f "$wine10_stamp" ] || {
        echo "wine10_pass: no complete Debian 13 root in $wine10_root: run scripts/setup.sh" >&2
        exit 1
    }
    socket=/tmp/.X11-unix/X${DISPLAY#:}
    [ -S "$socket" ] || {
        echo "wine10_pass: no X socket $socket for DISPLAY=$DISPLAY" >&2
        exit 1
    }
    namespace=$(readlink /proc/self/ns/mnt)
    echo "$namespace" >"$build/wine10-namespace"
    leave_root() {
        wine10_stop_processes "$namespace"
        wine10_unmount
    }
    trap leave_root EXIT
    trap 'exit 130' INT TERM
    mounts=("ro:$here")
    # The build tree lies in the repository unless TQ7_BUILD_DIR puts it elsewhere.
    mounts+=("$build" "$socket")
    wine10_mount "${mounts[@]}"
    # Inside, binfmt_misc is not mounted: how 32-bit programs run is told from here.
    TQ7_I386_RUNS=$(i386_run_mode)
    export TQ7_I386_RUNS
    # Only the run's own settings go in: the passes' options and the display.
    settings=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DISPLAY="$DISPLAY" TQ7_WINE10_STAGE=inside)
    while IFS= read -r setting; do settings+=("$setting"); done < <(env | grep '^TQ7_' |
        grep -v '^TQ7_WINE10_STAGE=' || true)
    status=0
    chroot "$wine10_root" /usr/bin/env -i "${settings[@]}" bash "$self" "$build" "$@" || status=$?
    exit $status
    ;;
inside)
    . "$here/scripts/wine_session.sh"
    trap wine_session_stop EXIT
    status=0
    for language in en_US.UTF-8 ja_JP.UTF-8; do
        wine_session_prefix "$build/wine10-${language%%.*}" "$language"
        wine_session_pass "Wine 10, ${language%%.*}" "$build" -L wine_program -j2 "$@" || status=1
    done
    wine_session_prefix "$build/wine10-dpi120" en_US.UTF-8
    wine_session_dpi 120
    TQ7_DPI=120 wine_session_pass "Wine 10, en, 120 dpi" "$build" -L dpi -j2 "$@" || status=1
    exit $status
    ;;
esac
