#!/usr/bin/env bash
# Builds OrvaLic and opens it under Wine in the project's own prefix, build/runenv/prefix-96
# (a 1280x1024 virtual desktop at 96 dpi, started by tests/env/start as the tests' prefixes
# are; its C:\windows\ORVA.INI is the one written):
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
prefix=$runenv/prefix-96

bash scripts/setup-debian.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686
exe=$(cat "$build/OrvaLic.path" 2>/dev/null) || exe=
[ -f "$exe" ] || orva_die "OrvaLic.exe was not built (no $build/OrvaLic.path)"
caption=$(cat "$build/OrvaLic.caption")   # the form's, as the build read it

display=()
if [ -n "${DISPLAY:-}" ] && orva_display_reachable "$DISPLAY"; then
    headless=no
    display=(--display "$DISPLAY")
else
    [ -z "${DISPLAY:-}" ] || orva_log "DISPLAY=$DISPLAY does not answer: using a private Xvfb"
    headless=yes
fi
trap 'bash tests/env/stop "$runenv"' EXIT
# The tests' templates: booted once, copied.
bash tests/env/start --templates "$build/testenv" "${display[@]}" \
    "$runenv" "$build/tests/env/probe.exe" 96
export ORVA_TESTENV=$runenv
run_wine() { bash tests/env/wine-run "$@"; }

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

# shellcheck source=/dev/null
. "$runenv/env"
export DISPLAY=$ORVA_DISPLAY_96
log=$runenv/OrvaLic.log
probe_log=$runenv/probe.log
: >"$log"
orva_log "OrvaLic.exe on the private display $DISPLAY (output in $log)"
( orva_close_fds; run_wine "$exe" "$@" </dev/null >>"$log" 2>&1 ) &
app=$!
shown=no
for (( second = 0; second < 30; second++ )); do
    if orva_quiet "$probe_log" \
            bash tests/env/wine-run "$runenv/probe.exe" wait-window "#32770" "$caption" 1000; then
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

orva_quiet "$probe_log" bash tests/env/wine-run "$runenv/probe.exe" close-window "#32770" "$caption" ||
    orva_die "cannot close the dialog"
if ! orva_wait_gone "$app" 10; then
    orva_die "OrvaLic.exe did not end after its dialog was closed"
fi
status=0
wait "$app" || status=$?
report "$status"
exit "$status"
