#!/usr/bin/env bash
# form_limits.sh COMPILER SOURCE_ROOT: a form description or field list past what a form holds
# does not compile (FormLimits.cpp, one case at a time), and one at the limit does, so that each
# failure is the limit's and not the file's.
set -uo pipefail
compiler=$1
root=$2
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

compiles() {
    "$compiler" -std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
        -I"$root" -DORVA_CASE="$1" "$root/tests/unit/FormLimits.cpp" >"$log" 2>&1
}
fails_with() {
    if compiles "$1"; then return 1; fi
    grep -q "$2" "$log" || { cat "$log"; return 1; }
}

check "16 controls, tab orders up to 15 and 16 fields compile" compiles 0
check "17 controls do not compile" fails_with 1 "at most kMaxFormControls controls"
check "a tab order of 16 does not compile" fails_with 2 DescriptionExceedsAForm
check "17 fields do not compile" fails_with 3 "at most kMaxFields fields"
checks_done
