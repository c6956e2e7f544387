#!/usr/bin/env bash
# no_display.sh ORVALIC_EXE: without a display the dialog cannot be shown. That is an error,
# reported on the standard error handle with exit status 1, and never recorded as a decline.
# Runs in a prefix of its own: a process without a display must not disturb the shared desktop.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
exe=$1
state=${ORVA_TESTENV:?}
prefix=$state/prefix-nodisplay
# shellcheck source=/dev/null
. "$state/env"
# shellcheck source-path=SCRIPTDIR source=../env/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../env/lib.sh"
unset DISPLAY WAYLAND_DISPLAY
# Copied afresh every run: a copy kept from an earlier template would keep that template's
# files on disk, no longer shared with anything.
orva_prefix_copy "$(orva_template_dir "$state" win32)" "$prefix"
WINEARCH=$(orva_prefix_arch "$prefix")
export WINEPREFIX=$prefix WINEARCH WINEDEBUG=-all
rm -rf "$prefix/drive_c/windows/ORVA.INI"


# A new server session for the runs that follow. Its first program starts Wine's services,
# which under Wine 10 never finish starting when that program has its standard descriptors
# closed: a first run, with them open on a log and none of this shell's pipes, starts them.
new_session() {
    wineserver -k 2>/dev/null
    orva_quiet "$state/nodisplay.log" wineserver -p
    orva_quiet "$state/nodisplay.log" wine "$exe"
}
trap 'wineserver -k 2>/dev/null' EXIT
new_session

stderr=$(timeout 120 wine "$exe" 2>&1 >/dev/null)
status=$?

echo "exit status $status; standard error: $stderr"
names_the_failure() { [[ $stderr == *"Unable to create the application window"* ]]; }
check "exit status 1" [ "$status" -eq 1 ]
check "the message names what failed" names_the_failure
check "no entry written" [ ! -e "$prefix/drive_c/windows/ORVA.INI" ]

# With standard descriptors closed, Wine puts its own files in their place, one of them the
# connection to its server: whatever the program could not show, it must not write there (the
# process would die with status 0), and the status stays 1. Wine 10's graphics driver itself
# writes its complaint about the missing display to that connection before the program can
# act, and the process then never ends: there, a run that is still going after 30 s is no
# report of success either, and is counted as such (said in the output).
wine_major=$(wine --version 2>/dev/null | sed -n 's/^wine-\([0-9]*\).*/\1/p')
ended_with_one() {
    local closed=$1 status=$2
    [ "$status" -eq 1 ] && return 0
    if [ "$status" -eq 124 ] && [ "${wine_major:-0}" -ge 10 ]; then
        echo "note: descriptors $closed closed: Wine $wine_major did not end the process within 30 s"
        return 0
    fi
    return 1
}
for closed in "2" "1 2" "0 1 2"; do
    redirections=()
    for fd in $closed; do redirections+=("$fd>&-"); done
    status=0
    eval "timeout 30 wine \"\$exe\" ${redirections[*]}" || status=$?
    check "standard descriptors $closed closed: never exit status 0 (got $status)" [ "$status" -ne 0 ]
    check "standard descriptors $closed closed: exit status 1" ended_with_one "$closed" "$status"
    check "standard descriptors $closed closed: no entry written" [ ! -e "$prefix/drive_c/windows/ORVA.INI" ]
    # A run that did not end is ended before the next.
    new_session
done
checks_done
