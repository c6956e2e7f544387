#!/usr/bin/env bash
# new_files.sh LINT: the lint script checks the files git does not track yet as well as those it
# does, and leaves out what git ignores. Run on a small repository of its own: one clean file of each kind
# tracked, then a script with a finding beside it, new, then the same script ignored.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
lint=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$lint" "$work/scripts/lint.sh"
cp "$(dirname "$lint")/../.clang-format" "$work/"
cd "$work" || exit 1
git init -q .
printf '#!/usr/bin/env bash\necho "clean"\n' >clean.sh
printf 'int main(void) { return 0; }\n' >clean.c
printf 'print("clean")\n' >clean.py
git add clean.sh clean.c clean.py scripts/lint.sh .clang-format
lint_status() { bash scripts/lint.sh </dev/null >"$work/out" 2>&1; echo $?; }

check "a tree of clean tracked files passes" [ "$(lint_status)" -eq 0 ]
# SC2086 in new.sh: an unquoted expansion (written as text here, not expanded).
# shellcheck disable=SC2016
printf '#!/usr/bin/env bash\nrm $1\n' >new.sh
check "a new file with a finding fails it" [ "$(lint_status)" -eq 1 ]
check "the finding names the new file" grep -q "new.sh" "$work/out"
echo new.sh >.gitignore
check "the same file ignored is left out" [ "$(lint_status)" -eq 0 ]
checks_done
