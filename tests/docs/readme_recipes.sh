#!/usr/bin/env bash
# readme_recipes.sh DOCUMENT SETUP_EXE PACKAGE PAYLOAD: runs every command recipe of the
# installer author's document (docs/INSTALLERS.md) as it stands, from a folder that holds
# LumbrelSetup.exe and Lumbrel.msi: a bat block as a batch file in Wine's cmd.exe, an sh block in bash with Wine's
# environment set. Each is an unattended install into the folder it names (/D= or INSTALLDIR=),
# and runs twice, each time in a fresh prefix (tests/env/start, from the template of the
# environment ORVA_TESTENV names):
#   - with no ORVA.INI: exit status 0, the payload installed, LicenseAgreed=1 recorded;
#   - with a directory named ORVA.INI, where nothing can be recorded: nothing installed, and the
#     installer's refusal as Wine hands it to a Unix parent, its low byte: NSIS's 2, and 67 for
#     msiexec's 1603.
set -uo pipefail
ORVA_TOOL=readme_recipes
# shellcheck source-path=SCRIPTDIR source=../env/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../env/lib.sh"

[ $# -eq 4 ] || { echo "usage: $0 DOCUMENT SETUP_EXE PACKAGE PAYLOAD" >&2; exit 2; }
readme=$1 setup=$2 package=$3 payload=$4
shared=$(orva_shared_testenv) || exit 125
fresh=$shared/recipe
work=$(mktemp -d)
trap 'bash "$ORVA_ENV_DIR/stop" "$fresh"; rm -rf "$work"' EXIT
# Interrupted, it still stops the environment it made (bash runs no EXIT trap on a signal).
trap 'exit 130' INT
trap 'exit 143' TERM
cp "$setup" "$package" "$work/"

# The blocks as LANGUAGE<TAB>BODY (newlines as \n), in the document's order.
mapfile -t blocks < <(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/readme_blocks.py" --print bat,sh "$readme")
[ ${#blocks[@]} -gt 0 ] || { orva_log "no bat or sh block in $readme"; exit 1; }

failures=0
fail() {
    orva_log "FAILED: $*"
    failures=$((failures + 1))
}

# run LANGUAGE BODY: the recipe's exit status, in the fresh prefix.
run() {
    local language=$1 body=$2
    (
        cd "$work" || exit 125
        # shellcheck source=/dev/null
        . "$fresh/env"
        export WINEPREFIX=$ORVA_PREFIX_96 DISPLAY=$ORVA_DISPLAY_96 WINEARCH=$ORVA_ARCH_96
        if [ "$language" = bat ]; then
            printf '%s' "$body" | sed 's/$/\r/' >recipe.cmd
            timeout 120 wine cmd /c recipe.cmd
        else
            timeout 120 bash -c "$body"
        fi
    ) >>"$fresh.log" 2>&1
}

for block in "${blocks[@]}"; do
    language=${block%%$'\t'*}
    body=$(printf '%b' "${block#*$'\t'}")
    # The folder, C:\..., that the recipe names, as a path below drive_c.
    if [[ $body == *msiexec* ]]; then
        refusal=67
        [[ $body =~ INSTALLDIR=C:\\([^\ \']+) ]]
    else
        refusal=2
        [[ $body =~ /D=C:\\([^\']+) ]]
    fi
    folder=${BASH_REMATCH[1]:-}
    folder=${folder//\\//}
    [ -n "$folder" ] || { fail "$language block [$body]: names no folder"; continue; }
    for situation in fresh cannot-record; do
        what="$language block [${body%%$'\n'*}], $situation"
        if ! orva_fresh_testenv_start "$shared" "$fresh" 96 >>"$fresh.log" 2>&1; then
            fail "$what: no environment (see $fresh.log)"
            continue
        fi
        drive_c=$fresh/prefix-96/drive_c
        [ "$situation" = fresh ] || mkdir "$drive_c/windows/ORVA.INI"
        run "$language" "$body"
        status=$?
        if [ "$situation" = fresh ]; then
            [ "$status" -eq 0 ] || fail "$what: exit status $status, expected 0"
            cmp -s "$payload" "$drive_c/$folder/Lumbrel.txt" || fail "$what: the payload is not in C:\\$folder"
            cmp -s <(printf '[Installation]\r\nLicenseAgreed=1\r\n') "$drive_c/windows/ORVA.INI" ||
                fail "$what: ORVA.INI does not record LicenseAgreed=1"
        else
            [ "$status" -eq "$refusal" ] || fail "$what: exit status $status, expected $refusal"
            [ ! -e "$drive_c/$folder" ] || fail "$what: something was installed"
        fi
        echo "$what: exit status $status"
        orva_fresh_testenv_remove "$fresh"
    done
done
echo "readme_recipes: ${#blocks[@]} recipes, $failures failures"
[ "$failures" -eq 0 ]
