#!/usr/bin/env bash
# Checks the tree's own code as CI does: C and C++ laid out as .clang-format says, every shell
# script clean under shellcheck, every Python script clean under pyflakes (unused or undefined
# names, imports that fail). The tree's code is every file git tracks and every new one it does
# not ignore, so that a file not yet added is checked before it lands. Prints each finding and
# exits 1 when there is any.
#   bash scripts/lint.sh          check
#   bash scripts/lint.sh --fix    lay out the C and C++ files in place first
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

files() { git ls-files --cached --others --exclude-standard "$@"; }
mapfile -t sources < <(files '*.c' '*.cpp' '*.h')
mapfile -t scripts < <(files | while read -r file; do
    [ -f "$file" ] && head -n 1 "$file" | grep -qE '^(#!.*\b(ba)?sh\b|# shellcheck shell=)' && echo "$file"
done)
mapfile -t pythons < <(files | while read -r file; do
    [ -f "$file" ] && { [[ $file == *.py ]] || head -n 1 "$file" | grep -qE '^#!.*python'; } && echo "$file"
done)

if [ "${1:-}" = --fix ]; then
    clang-format -i "${sources[@]}"
fi
status=0
clang-format --dry-run --Werror "${sources[@]}" || status=1
shellcheck --external-sources "${scripts[@]}" || status=1
# Debian's python3, where python3-pyflakes puts the module.
/usr/bin/python3 -m pyflakes "${pythons[@]}" || status=1
if [ "$status" -eq 0 ]; then
    echo "lint: ${#sources[@]} C and C++ files laid out, ${#scripts[@]} shell scripts and ${#pythons[@]} Python scripts clean"
fi
exit "$status"
