#!/usr/bin/env bash
# form_limits.sh COMPILER SOURCE_ROOT: a form description or field list past what a form holds,
# or a field list that does not match its description, does not compile (FormLimits.cpp, one
# case at a time), and one at the limit does, so that each failure is the case's and not the
# file's. The agreement dialog's own field list compiles, and does not once a control is taken
# out of it or named twice.
set -uo pipefail
compiler=$1
root=$2
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$log" "$work"' EXIT

compiles_file() {
    "$compiler" -std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
        -I"$root" -I"$root/license" "$@" >"$log" 2>&1
}
compiles() { compiles_file -DORVA_CASE="$1" "$root/tests/unit/FormLimits.cpp"; }
fails_with() {
    if compiles "$1"; then return 1; fi
    grep -q "$2" "$log" || { cat "$log"; return 1; }
}

check "16 controls, tab orders up to 15 and 16 fields in any order compile" compiles 0
check "17 controls do not compile" fails_with 1 "at most kMaxFormControls controls"
check "a tab order of 16 does not compile" fails_with 2 DescriptionExceedsAForm
check "17 fields do not compile" fails_with 3 "at most kMaxFields fields"
check "a control left out of the field list does not compile" fails_with 4 "leaves out a control"
check "a control listed twice does not compile" fails_with 5 "names a control twice"
check "a field the description lacks does not compile" fails_with 6 "description lacks"
check "a field of another kind than its control does not compile" fails_with 7 "not of its control's kind"
check "two controls with one id do not compile" fails_with 8 DescriptionRepeatsAnId

# The dialog's constructor as it is, then with its field list changed.
license=$root/license/License.cpp
fields='&BitBtn1, &BitBtn2, &Memo1, &Label1'
dialog_compiles_with() {
    local source
    source=$(<"$license")
    [[ $source == *"FieldsOf<frmLicForm::kForm>($fields)"* ]] || { echo "no field list ($fields) in $license"; return 1; }
    printf '%s\n' "${source/"$fields"/"$1"}" >"$work/License.cpp"
    compiles_file "$work/License.cpp"
}
dialog_fails_with() {
    if dialog_compiles_with "$1"; then return 1; fi
    grep -q "$2" "$log" || { cat "$log"; return 1; }
}
check "the agreement dialog's field list compiles" dialog_compiles_with "$fields"
check "the dialog without Label1 in its field list does not compile" \
    dialog_fails_with '&BitBtn1, &BitBtn2, &Memo1' "leaves out a control"
check "the dialog with BitBtn1 twice in its field list does not compile" \
    dialog_fails_with '&BitBtn1, &BitBtn1, &Memo1, &Label1' "names a control twice"
checks_done
