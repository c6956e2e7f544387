#!/usr/bin/env bash
# repro_test.sh SOURCE_DIR EXE DLL VERSION WORK_DIR: builds the product and the custom action
# once more, from a copy of the sources at another path and in a build tree of its own, configured
# for the product alone (no tests, examples or benchmark, so none of their tools is looked for),
# and compares that OrvaLic.exe and LicenceStep.dll with EXE and DLL byte for byte; then makes the
# unsigned release package there and compares it with one made here from EXE and DLL. A time
# stamp, a path or anything else that differs between builds shows up here.
set -euo pipefail
source=$(cd "$1" && pwd)
exe=$2 dll=$3 version=$4 work=$5
# An unsigned package: a signature holds the signing time.
unset ORVA_SIGN_CERT ORVA_SIGN_KEY ORVA_SIGN_TIMESTAMP_URL

rm -rf "$work"
copy=$work/elsewhere/another-clone
mkdir -p "$copy"
# What a clone holds: everything but build trees and the repository's own metadata.
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -

# The toolchain the bytes hold for, as the README names it: the Debian packages' versions.
for package in g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev cmake ninja-build; do
    echo "toolchain: $package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo '(not a Debian package here)')"
done

cd "$copy"
cmake --preset mingw-i686 -DBUILD_TESTING=OFF -DORVA_BUILD_EXAMPLES=OFF -DORVA_BUILD_BENCHMARK=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
# The tools of the tests, the examples and the benchmark were not even looked for.
if looked=$(grep -E '^(ORVA_MAKENSIS|ORVA_WIXL|ORVA_HOST_CC|ORVA_GTEST_SOURCE_DIR|ORVA_OBJDUMP)[:=]' build/CMakeCache.txt); then
    echo "FAILED: the product alone looked for a tool of the rest: $looked"
    exit 1
fi
cmake --build --preset mingw-i686 --target OrvaLic LicenceStep package_zip >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
zip=OrvaLic-$version-win32.zip
mkdir -p "$work/here"
cmake -DEXE="$exe" -DDLL="$dll" -DKIT="$source/kit" -DDOC="$source/docs/INSTALLERS.md" -DVERSION="$version" -DNOTES="$source/docs/CALLING.txt" \
    -DOUT_DIR="$work/here" -P "$source/cmake/Package.cmake" >"$work/package.log" 2>&1 ||
    { cat "$work/package.log"; exit 1; }

failed=0
for pair in "OrvaLic.exe:$exe:$copy/build/app/OrvaLic.exe" "LicenceStep.dll:$dll:$copy/build/kit/msi/LicenceStep.dll" \
    "$zip:$work/here/$zip:$copy/build/$zip"; do
    IFS=: read -r name first again <<<"$pair"
    echo "$name, main build:   $(sha256sum <"$first" | cut -d' ' -f1)  $(stat -c %s "$first") bytes  $first"
    echo "$name, second build: $(sha256sum <"$again" | cut -d' ' -f1)  $(stat -c %s "$again") bytes  $again"
    if cmp -s "$first" "$again"; then
        echo "ok: $name, the same bytes"
        continue
    fi
    failed=1
    differences=$(cmp -l "$first" "$again" 2>/dev/null | wc -l || true)
    echo "FAILED: the builds of $name differ in $differences bytes; the first (offset, octal bytes):"
    cmp -l "$first" "$again" 2>/dev/null | head -n 10 || true
done
[ "$failed" -eq 0 ] && rm -rf "$work"
exit "$failed"
