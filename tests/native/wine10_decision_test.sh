#!/usr/bin/env bash
# Whether the Wine 10 pass runs or is skipped, from the binfmt_misc
# registrations as the kernel lists them (fake ones in a folder of the test's
# own): natively it runs; through an emulator it runs only when the kernel
# opened the emulator at registration (F), for the Debian 13 root has no path
# to it; otherwise it is skipped with a reason that names the flag.
set -euo pipefail
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine10_root.sh"
binfmt_dir=$(mktemp -d)
trap 'rm -rf "$binfmt_dir"' EXIT
failures=0

# register NAME STATE INTERPRETER FLAGS MAGIC: one fake registration.
register() {
    printf '%s\ninterpreter %s\nflags: %s\noffset 0\nmagic %s\nmask %s\n' "$2" "$3" "$4" "$5" \
        fffffffffffefe00fffffffffffffffffeffffff >"$binfmt_dir/$1"
}
i386=7f454c4601010100000000000000000002000300
x86_64=7f454c4602010100000000000000000002003e00

# expect WHAT run|skip: the decision for the registrations in the folder.
expect() {
    local reason
    reason=$(wine10_skip_reason)
    case $2 in
        run) [ -z "$reason" ] || { echo "FAIL $1: skipped ($reason)"; failures=$((failures + 1)); return; } ;;
        skip) [[ "$reason" == *"$(i386_interpreter)"*"F flag"* ]] ||
            { echo "FAIL $1: expected a skip naming the emulator and the F flag, got '$reason'"; failures=$((failures + 1)); return; } ;;
    esac
    echo "ok   $1: ${reason:-runs}"
}

: >"$binfmt_dir/register"
echo enabled >"$binfmt_dir/status"
expect "no registration: 32-bit programs run natively" run
register qemu-x86_64 enabled /usr/bin/qemu-x86_64 F "$x86_64"
expect "an emulator for other programs only" run
register qemu-i386 disabled /usr/bin/qemu-i386 "" "$i386"
expect "a disabled registration for i386" run
register qemu-i386 enabled /usr/bin/qemu-i386 "" "$i386"
expect "qemu-i386 registered without flags" skip
register qemu-i386 enabled /usr/bin/qemu-i386 OC "$i386"
expect "qemu-i386 registered with O and C but not F" skip
register qemu-i386 enabled /usr/local/lib/tq7_sheet/qemu-i386 F "$i386"
expect "setup's own registration, with F" run
register qemu-i386 enabled /usr/libexec/qemu-binfmt/i386-binfmt-P POCF "$i386"
expect "a registration with F among other flags" run

[ "$failures" -eq 0 ] || { echo "$failures of the decisions were wrong"; exit 1; }
