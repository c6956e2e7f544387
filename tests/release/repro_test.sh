#!/usr/bin/env bash
# repro_test.sh SOURCE_DIR EXE WORK_DIR: builds the product once more, from a copy of the sources
# at another path and in a build tree of its own, configured for the product alone (no tests,
# examples or benchmark, so none of their tools is looked for), and compares that OrvaLic.exe
# with EXE byte for byte. A time stamp, a path or anything else that differs between builds
# shows up here.
set -euo pipefail
source=$(cd "$1" && pwd)
exe=$2
work=$3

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
cmake --build --preset mingw-i686 --target OrvaLic >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
again=$copy/build/app/OrvaLic.exe

echo "main build:   $(sha256sum <"$exe" | cut -d' ' -f1)  $(stat -c %s "$exe") bytes  $exe"
echo "second build: $(sha256sum <"$again" | cut -d' ' -f1)  $(stat -c %s "$again") bytes  $again"
if cmp -s "$exe" "$again"; then
    echo "ok: the same bytes"
    rm -rf "$work"
    exit 0
fi
differences=$(cmp -l "$exe" "$again" 2>/dev/null | wc -l || true)
echo "FAILED: the builds differ in $differences bytes; the first (offset, octal bytes):"
cmp -l "$exe" "$again" 2>/dev/null | head -n 10 || true
exit 1
