#!/usr/bin/env bash
# Builds everything and runs every test: the platform-free decisions natively,
# their fuzz targets for a bounded time, then the whole suite once in English
# (code page 1252) and once in Japanese (code page 932), each in a private Wine
# prefix under Xvfb; the dialog and painting tests again at 120 dpi; then the
# Wine test programs the same three ways under Wine 10 (wine10_pass.sh). Ends
# with one line of figures for each pass. Arguments go to every ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/build_all.sh"
build_all

# The platform-free decisions, natively, with the undefined-behaviour checks.
cmake -S "$here/tests/native" -B "$build/native" >/dev/null
cmake --build "$build/native" -j"$(nproc)" >/dev/null
echo "== native tests of the platform-free decisions"
status=0
(cd "$build/native" && ctest --output-on-failure </dev/null) || status=1
echo "== fuzz targets of the platform-free decisions, 20 s each"
bash "$here/scripts/fuzz.sh" 20 || status=1

. "$here/scripts/wine_session.sh"
. "$here/scripts/wine10_root.sh"
export TQ7_PASS_SUMMARY=$build/wine-passes.txt
: >"$TQ7_PASS_SUMMARY"
trap wine_session_stop EXIT
TQ7_OWN_DISPLAY=1 wine_session_display

for language in en_US.UTF-8 ja_JP.UTF-8; do
    wine_session_prefix "$build/wine-${language%%.*}" "$language"
    wine_session_pass "Wine 8, ${language%%.*}" "$build" -j2 "$@" || status=1
done
# A DPI-aware process at 120 dpi, as a DPI-aware host on a 125 % screen.
wine_session_prefix "$build/wine-dpi120" en_US.UTF-8
wine_session_dpi 120
TQ7_DPI=120 wine_session_pass "Wine 8, en, 120 dpi" "$build" -L dpi -j2 "$@" || status=1

reason=$(wine10_skip_reason)
if [ -n "$reason" ]; then
    echo "== Wine 10: SKIPPED: $reason"
    printf '%-22s %-34s %s\n' "Wine 10" "" "SKIPPED: $reason" >>"$TQ7_PASS_SUMMARY"
else
    rm -f "$build/wine10-namespace"
    bash "$here/scripts/wine10_pass.sh" "$build" "$@" || status=1
    # Nothing of the pass may outlive it: no mount, no process.
    namespace=$(cat "$build/wine10-namespace" 2>/dev/null || echo none)
    left=$(wine10_mounts)$(wine10_processes "$namespace")
    if [ -n "$left" ]; then
        echo "Wine 10: left behind:" $left >&2
        status=1
    else
        echo "== Wine 10: no mount under $wine10_root and no process of the pass left"
    fi
fi

echo "== passes"
cat "$TQ7_PASS_SUMMARY"
exit $status
