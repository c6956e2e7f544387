#!/usr/bin/env bash
# msi_tables.sh PACKAGE ORVALIC_EXE LICENCE_DLL: the package that wixl built holds the licence
# step as written. wixl drops what it cannot express without a word, and exits 0: only its tables
# tell. The step is a DLL from the Binary table (type 1: immediate, impersonated, its status
# checked), calls LicenceStep, runs first in the execute sequence under NOT Installed, and the
# Binary table holds this build's OrvaLic.exe and custom action, byte for byte.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PACKAGE ORVALIC_EXE LICENCE_DLL" >&2; exit 2; }
package=$1 orvalic=$2 dll=$3
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Rows of TABLE without its three header lines, tabs between the columns.
rows() { msiinfo export "$package" "$1" | tail -n +4 | tr -d '\r'; }

action=$(rows CustomAction | awk -F'\t' '$1 == "LicenceStep"')
[ "$action" = $'LicenceStep\t1\tLicenceStepDll\tLicenceStep\t' ] ||
    fail "CustomAction row: [${action//$'\t'/|}], expected [LicenceStep|1|LicenceStepDll|LicenceStep|]"

first=$(rows InstallExecuteSequence | sort -t $'\t' -k3,3n | head -n 1)
[ "$(cut -f1,2 <<<"$first")" = $'LicenceStep\tNOT Installed' ] ||
    fail "first in InstallExecuteSequence: [${first//$'\t'/|}], expected LicenceStep under NOT Installed"

for stream in OrvaLicExe:"$orvalic" LicenceStepDll:"$dll"; do
    name=${stream%%:*} file=${stream#*:}
    cmp -s <(msiinfo extract "$package" "Binary.$name") "$file" ||
        fail "Binary row $name is not $file"
done

echo "msi_tables: $failures failures"
[ "$failures" -eq 0 ]
