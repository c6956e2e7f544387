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
checks_done
