#!/usr/bin/env bash
# Each check here is a condition kept as written and run through eval, so that the report can
# name it: the variables it reads are expanded there, not here.
# shellcheck disable=SC2016,SC2034
# package_test.sh SOURCE_DIR BUILD_DIR EXE VERSION SIGNED: builds the package target of the build
# in BUILD_DIR (the README's cmake --build --preset package, where BUILD_DIR is the preset's),
# and checks OrvaLic-VERSION-win32.zip in BUILD_DIR: exactly
# OrvaLic.exe, CALLING.txt and SHA256SUMS; the sums hold; CALLING.txt is docs/CALLING.txt with
# CRLF line ends; OrvaLic.exe is EXE itself, or with SIGNED=1 (a certificate in the cache) EXE
# once its signature is removed.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source=$1 build=$2 exe=$3 version=$4 signed=$5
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
check "the zip holds OrvaLic.exe, CALLING.txt and SHA256SUMS, nothing else" \
    eval '[ "$(cmake -E tar tf "$zip" | sort | tr "\n" " ")" = "CALLING.txt OrvaLic.exe SHA256SUMS " ]'
check "sha256sum -c SHA256SUMS passes for both files" \
    eval '(cd "$work" && sha256sum -c SHA256SUMS) && [ "$(wc -l <"$work/SHA256SUMS")" -eq 2 ]'
check "CALLING.txt is docs/CALLING.txt with CRLF line ends" \
    eval 'cmp "$work/CALLING.txt" <(sed "s/\$/\r/" "$source/docs/CALLING.txt")'
if [ "$signed" = 1 ]; then
    osslsigncode remove-signature -in "$work/OrvaLic.exe" -out "$work/OrvaLic-unsigned.exe" >/dev/null
    check "OrvaLic.exe, its signature removed, is the build's exe" eval 'cmp "$work/OrvaLic-unsigned.exe" "$exe"'
else
    check "OrvaLic.exe is the build's exe, unsigned" eval 'cmp "$work/OrvaLic.exe" "$exe"'
fi

checks_done && rm -rf "$work"
[ "$failed" -eq 0 ]
