#!/usr/bin/env bash
# closed_stdio.sh ORVALIC_EXE: started with its standard output and standard error closed (Wine
# then hands out its own server socket as the standard error handle), the program still shows
# the error box for a settings file it cannot write, waits for it, and exits with status 1.
# Runs in the 96 dpi test prefix; the probe finds the windows by class and title.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
exe=$1
# shellcheck source-path=SCRIPTDIR source=prefix96.sh
. "$(dirname "${BASH_SOURCE[0]}")/prefix96.sh"


rm -rf "$ini"
# A directory in the file's place makes the write fail.
mkdir "$ini"
( exec timeout 60 wine "$exe" >&- 2>&- ) &
program=$!

check "the dialog opens" wine "$probe" wait-window "#32770" "$dialog" 20000
# Its close box declines; the write then fails.
wine "$probe" close-window "#32770" "$dialog" >/dev/null
check "the error box is shown and waits" wine "$probe" wait-window "#32770" OrvaLic 10000
wine "$probe" close-window "#32770" OrvaLic >/dev/null
wait "$program"
status=$?

echo "exit status $status"
check "exit status 1" [ "$status" -eq 1 ]
empty_folder() { [ -d "$1" ] && [ -z "$(ls -A "$1")" ]; }
check "nothing written in the file's place" empty_folder "$ini"
rm -rf "$ini"
checks_done
