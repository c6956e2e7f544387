# shellcheck shell=bash
# Sourced by the shell tests. `check WHAT COMMAND...` counts COMMAND's success as the check WHAT
# and prints it; `checks_done` prints the closing "N passed, N failed" line and succeeds only
# when nothing failed.
passed=0
failed=0

check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}

checks_done() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
