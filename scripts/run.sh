#!/usr/bin/env bash
# Builds OrvaLic and opens it under Wine in the project's own prefix, build/runenv/prefix
# (a 1280x1024 virtual desktop at 96 dpi; its C:\windows\ORVA.INI is the one written):
#   bash scripts/run.sh [PROGRAM ARGS...]
# With a reachable DISPLAY the dialog opens there, and the script returns the program's exit
# status once it ends. Without one, the program runs on a private Xvfb: the script saves a
# screenshot of the dialog to build/screenshot.png, closes the dialog as its Close box would
# (that records a decline) and stops everything it started.
set -euo pipefail
ORVA_TOOL=run
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source-path=SCRIPTDIR source=../tests/env/lib.sh
. tests/env/lib.sh

build=$root/build   # binaryDir of the mingw-i686 preset
runenv=$build/runenv
prefix=$runenv/prefix
template=$build/testenv/template   # shared with the tests: booted once, copied
caption="License Agreement for Lumbrel"

bash scripts/setup-debian.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686
exe=$(cat "$build/OrvaLic.path" 2>/dev/null) || exe=
[ -f "$exe" ] || orva_die "OrvaLic.exe was not built (no $build/OrvaLic.path)"

mkdir -p "$runenv" "$(dirname "$template")"
# shellcheck disable=SC2317  # run by the EXIT trap
stop_all() {
    orva_server_stop "$runenv/wineserver.pid" "$prefix"
    orva_prefix_reap "$prefix"
    orva_xvfb_stop "$runenv/xvfb.pid"
}
trap stop_all EXIT

if [ -n "${DISPLAY:-}" ] && orva_display_reachable "$DISPLAY"; then
    headless=no
else
    [ -z "${DISPLAY:-}" ] || orva_log "DISPLAY=$DISPLAY does not answer: using a private Xvfb"
    headless=yes
    orva_xvfb_start "$runenv/xvfb.pid" "$runenv/xvfb.log"
    export DISPLAY=$ORVA_DISPLAY
fi

orva_probe_build "$runenv/probe.exe" || orva_die "cannot build tests/env/probe.cpp"
orva_template_ensure "$template" "$template.log" || orva_die "no prefix template"
: >"$runenv/prefix.log"
if ! orva_prefix_current "$prefix" 96 "$template"; then
    orva_log "creating $prefix"
    orva_prefix_create "$prefix" 96 "$template" "$runenv/prefix.log" ||
        orva_die "cannot create $prefix (see $runenv/prefix.log)"
fi
orva_prefix_up "$prefix" 96 "$runenv/probe.exe" "$runenv/prefix.log" "$runenv/wineserver.pid" ||
    orva_die "the prefix $prefix does not come up"

run_wine() {
    WINEPREFIX=$prefix WINEARCH=win32 WINEDLLOVERRIDES=$ORVA_DLL_OVERRIDES \
        WINEDEBUG=$ORVA_WINEDEBUG_DEFAULT wine "$@"
}

report() {
    local ini=$prefix/drive_c/windows/ORVA.INI
    orva_log "OrvaLic.exe exited with status $1"
    if [ -f "$ini" ]; then
        orva_log "$ini:"
        tr -d '\r' <"$ini" >&2
    else
        orva_log "no $ini"
    fi
}

if [ "$headless" = no ]; then
    orva_log "OrvaLic.exe on $DISPLAY"
    status=0
    run_wine "$exe" "$@" || status=$?
    report "$status"
    exit "$status"
fi

log=$runenv/OrvaLic.log
: >"$log"
orva_log "OrvaLic.exe on the private display $DISPLAY (output in $log)"
( orva_close_fds; run_wine "$exe" "$@" </dev/null >>"$log" 2>&1 ) &
app=$!
shown=no
for (( second = 0; second < 30; second++ )); do
    if orva_wine "$prefix" "$runenv/probe.log" \
            wine "$runenv/probe.exe" wait-window "#32770" "$caption" 1000; then
        shown=yes
        break
    fi
    orva_running "$app" || break
done
if [ "$shown" = no ]; then
    tail -n 20 "$log" >&2
    orva_running "$app" || orva_die "OrvaLic.exe ended before its dialog appeared"
    orva_die "the dialog \"$caption\" did not appear"
fi
sleep 0.5   # Wine copies the painted window to the X screen shortly after painting
import -display "$DISPLAY" -window root "$build/screenshot.png"
orva_log "screenshot of the dialog: $build/screenshot.png"

orva_wine "$prefix" "$runenv/probe.log" wine "$runenv/probe.exe" close-window "#32770" "$caption" ||
    orva_die "cannot close the dialog"
if ! orva_wait_gone "$app" 10; then
    orva_die "OrvaLic.exe did not end after its dialog was closed"
fi
status=0
wait "$app" || status=$?
report "$status"
exit "$status"
