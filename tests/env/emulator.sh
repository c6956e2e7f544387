#!/usr/bin/env bash
# emulator.sh EMULATOR EXIT_WITH VERDICT: EMULATOR, the one CTest puts in front of every test
# program (tests/env/wine-run), gives back the Windows program's exit status, the low 8 bits of
# it, and its output: a GoogleTest program with a failing test fails with its [  FAILED  ] line.
# EXIT_WITH ends with the status it is given; VERDICT has the tests Verdict.Passes and
# Verdict.Fails. Where the environment is not up, the emulator's own status is 125.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
emulator=$1 exit_with=$2 verdict=$3
state=${ORVA_TESTENV:?}
out=$state/emulator.out

# through_emulator STATUS PATTERN PROGRAM [ARGS...]: PROGRAM run through the emulator exits with
# exactly STATUS, and its output, unless PATTERN is empty, has a line that PATTERN matches.
through_emulator() {
    local expected=$1 pattern=$2 status
    shift 2
    "$emulator" "$@" >"$out" 2>&1
    status=$?
    if [ "$status" -eq "$expected" ] && { [ -z "$pattern" ] || grep -q -- "$pattern" "$out"; }; then
        return 0
    fi
    echo "status $status; output:"
    cat "$out"
    return 1
}

# A Windows exit status, then the Unix one it comes back as: its low 8 bits, as for any process.
for row in 0:0 1:1 3:3 255:255 258:2; do
    check "a program that exits ${row%:*}: status ${row#*:}" through_emulator "${row#*:}" "" "$exit_with" "${row%:*}"
done
check "a GoogleTest program whose test passes: status 0" \
    through_emulator 0 '^\[  PASSED  \] 1 test' "$verdict" --gtest_filter=Verdict.Passes
check "a GoogleTest program whose test fails: status 1, with its [  FAILED  ] line" \
    through_emulator 1 '^\[  FAILED  \] Verdict\.Fails' "$verdict" --gtest_filter=Verdict.Fails
check "a GoogleTest program with a passing and a failing test: status 1" \
    through_emulator 1 '^\[  FAILED  \] Verdict\.Fails' "$verdict"
ORVA_TESTENV=$state/no-such-environment \
    check "the environment not up: status 125, saying so" through_emulator 125 'is not up' "$exit_with" 0
rm -f "$out"
checks_done
