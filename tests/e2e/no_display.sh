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
export WINEPREFIX=$prefix WINEDEBUG=-all
[ -d "$prefix" ] || orva_prefix_copy "$state/template" "$prefix"
rm -rf "$prefix/drive_c/windows/ORVA.INI"


stderr=$(timeout 120 wine "$exe" 2>&1 >/dev/null)
status=$?
wineserver -k 2>/dev/null

echo "exit status $status; standard error: $stderr"
names_the_failure() { [[ $stderr == *"Unable to create the application window"* ]]; }
check "exit status 1" [ "$status" -eq 1 ]
check "the message names what failed" names_the_failure
check "no entry written" [ ! -e "$prefix/drive_c/windows/ORVA.INI" ]

# With standard descriptors closed, Wine puts its own files in their place, one of them the
# connection to its server: whatever the program could not show, it must not write there (the
# process would die with status 0), and the status stays 1.
for closed in "2" "1 2" "0 1 2"; do
    redirections=()
    for fd in $closed; do redirections+=("$fd>&-"); done
    status=0
    eval "timeout 120 wine \"\$exe\" ${redirections[*]}" || status=$?
    wineserver -k 2>/dev/null
    check "standard descriptors $closed closed: exit status 1 (got $status)" [ "$status" -eq 1 ]
    check "standard descriptors $closed closed: no entry written" [ ! -e "$prefix/drive_c/windows/ORVA.INI" ]
done
checks_done
