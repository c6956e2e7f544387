#!/usr/bin/env bash
# isolation.sh: a prefix made from the template shares the template's unchanged files, yet what
# Wine changes in it (a registry value, the Windows directory's win.ini rewritten in place) stays
# in it: the template and the other test prefixes keep their own bytes.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
state=${ORVA_TESTENV:?}
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
template=$(orva_template_dir "$state" win32)
other=$state/prefix-96
prefix=$state/prefix-isolation
token=orva-isolation-$$-$RANDOM

fingerprint() { cat "$1/system.reg" "$1/user.reg" "$1/drive_c/windows/win.ini" | cksum; }
holds() { grep -qs "$token" "$1/user.reg" "$1/drive_c/windows/win.ini"; }

template_before=$(fingerprint "$template")
other_ini_before=$(cksum <"$other/drive_c/windows/win.ini")

orva_prefix_copy "$template" "$prefix" || { echo "FAILED: cannot copy the template"; exit 1; }
dll=drive_c/windows/system32/user32.dll
if cp --reflink=always "$template/$dll" "$prefix.reflink" 2>/dev/null; then
    rm -f "$prefix.reflink"
    check "the prefix has the template's files as clones" cmp -s "$template/$dll" "$prefix/$dll"
else
    check "the prefix shares the template's unchanged files" \
        [ "$(stat -c %i "$template/$dll")" = "$(stat -c %i "$prefix/$dll")" ]
fi

# Changes as a program makes them, in a server session of the prefix's own; the server writes
# the registry to disk when it ends.
unset DISPLAY
WINEPREFIX=$prefix orva_wine "$prefix" "$state/isolation.log" \
    wine reg add 'HKCU\Software\OrvaIsolation' /v Token /t REG_SZ /d "$token" /f
WINEPREFIX=$prefix orva_wine "$prefix" "$state/isolation.log" \
    wine cmd /c "echo $token>>C:\\windows\\win.ini"
orva_in_prefix "$prefix" wineserver -w

lacks() { ! holds "$1"; }
check "the changes are in the prefix" holds "$prefix"
check "the template keeps its bytes" [ "$(fingerprint "$template")" = "$template_before" ]
check "the template holds none of them" lacks "$template"
check "another prefix holds none of them" lacks "$other"
check "another prefix keeps its win.ini" [ "$(cksum <"$other/drive_c/windows/win.ini")" = "$other_ini_before" ]

rm -rf "$prefix"
checks_done
