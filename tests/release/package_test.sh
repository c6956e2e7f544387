#!/usr/bin/env bash
# Each check here is a condition kept as written and run through eval, so that the report can
# name it: the variables it reads are expanded there, not here.
# shellcheck disable=SC2016,SC2034
# package_test.sh SOURCE_DIR BUILD_DIR EXE DLL VERSION SIGNED: builds the package target of the
# build in BUILD_DIR (the README's cmake --build --preset package, where BUILD_DIR is the
# preset's), and checks OrvaLic-VERSION-win32.zip in BUILD_DIR: exactly one folder,
# OrvaLic-VERSION-win32/, holding exactly OrvaLic.exe, LicenceStep.dll, the kit's OrvaLic.nsh and
# OrvaLicStep.wxi, docs/INSTALLERS.md, CALLING.txt and SHA256SUMS; the sums hold for all the others; the kit's files
# are the source's; CALLING.txt is docs/CALLING.txt with CRLF line ends; OrvaLic.exe and
# LicenceStep.dll are EXE and DLL themselves, or with SIGNED=1 (a certificate in the cache) once
# their signatures are removed.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source=$1 build=$2 exe=$3 dll=$4 version=$5 signed=$6
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"

zip=$build/OrvaLic-$version-win32.zip
rm -f "$zip"
# A certificate in the environment is not one the cache asked for.
env -u ORVA_SIGN_CERT -u ORVA_SIGN_KEY -u ORVA_SIGN_TIMESTAMP_URL \
    cmake --build "$build" --target package_zip >"$work/package.log" 2>&1
status=$?
check "the package command exits 0" eval '[ $status -eq 0 ] || { cat "$work/package.log"; false; }'
check "it makes $(basename "$zip")" eval '[ -f "$zip" ]'

(cd "$work" && cmake -E tar xf "$zip")
top=OrvaLic-$version-win32
shipped="CALLING.txt INSTALLERS.md LicenceStep.dll OrvaLic.exe OrvaLic.nsh OrvaLicStep.wxi"
check "the zip holds only $top/ with $shipped and SHA256SUMS" \
    eval '[ "$(cmake -E tar tf "$zip" | sort | tr "\n" " ")" = "$(for f in $shipped SHA256SUMS; do echo "$top/$f"; done | sort | tr "\n" " ")" ]'
unpacked=$work/$top
check "sha256sum -c SHA256SUMS passes, one line for each other file" \
    eval '(cd "$unpacked" && sha256sum -c SHA256SUMS) && [ "$(cut -c67- "$unpacked/SHA256SUMS" | sort | tr "\n" " ")" = "$shipped " ]'
check "CALLING.txt is docs/CALLING.txt with CRLF line ends" \
    eval 'cmp "$unpacked/CALLING.txt" <(sed "s/\$/\r/" "$source/docs/CALLING.txt")'
check "OrvaLic.nsh and OrvaLicStep.wxi are the kit's, INSTALLERS.md is docs/INSTALLERS.md" \
    eval 'cmp "$unpacked/OrvaLic.nsh" "$source/kit/nsis/OrvaLic.nsh" && cmp "$unpacked/OrvaLicStep.wxi" "$source/kit/msi/OrvaLicStep.wxi" &&
          cmp "$unpacked/INSTALLERS.md" "$source/docs/INSTALLERS.md"'
for program in OrvaLic.exe:"$exe" LicenceStep.dll:"$dll"; do
    name=${program%%:*} built=${program#*:}
    if [ "$signed" = 1 ]; then
        osslsigncode remove-signature -in "$unpacked/$name" -out "$work/unsigned-$name" >/dev/null
        check "$name, its signature removed, is the build's" eval 'cmp "$work/unsigned-$name" "$built"'
    else
        check "$name is the build's, unsigned" eval 'cmp "$unpacked/$name" "$built"'
    fi
done

checks_done && rm -rf "$work"
[ "$failed" -eq 0 ]
