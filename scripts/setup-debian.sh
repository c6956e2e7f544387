#!/usr/bin/env bash
# Installs, on Debian, everything needed to build, run and test OrvaLic.
# Does nothing when every tool is already present.
set -euo pipefail

need=()
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686)
command -v i686-w64-mingw32-windres  >/dev/null || need+=(binutils-mingw-w64-i686)
command -v wine   >/dev/null || need+=(wine)
[ -e /usr/lib/wine/wine ] || [ -x /usr/lib/i386-linux-gnu/wine/bin/wine ] || \
    dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
# wine64 too: `apt-get install wine` on amd64 picks it, so most machines have it and the tests
# run beside it. Debian 12 and 13 both name it wine64 (/usr/lib/wine/wine64).
[ -e /usr/lib/wine/wine64 ] || need+=(wine64)
command -v Xvfb   >/dev/null || need+=(xvfb)
command -v cmake  >/dev/null || need+=(cmake)
command -v ninja  >/dev/null || need+=(ninja-build)
command -v xwd    >/dev/null || need+=(x11-apps)
dpkg -s imagemagick   >/dev/null 2>&1 || need+=(imagemagick)
dpkg -s fonts-wine    >/dev/null 2>&1 || need+=(fonts-wine)
dpkg -s fonts-liberation >/dev/null 2>&1 || need+=(fonts-liberation)
[ -d /usr/src/googletest ] || need+=(googletest)
command -v makensis >/dev/null || need+=(nsis)
# The Windows Installer example: wixl builds it, msiinfo shows what it holds.
command -v wixl    >/dev/null || need+=(wixl)
command -v msiinfo >/dev/null || need+=(msitools)
# The layout and script checks that CI runs with the tests.
command -v clang-format >/dev/null || need+=(clang-format)
command -v shellcheck   >/dev/null || need+=(shellcheck)
/usr/bin/python3 -c 'import pyflakes' 2>/dev/null || need+=(python3-pyflakes)
# Signing the release package, and the signing test's throw-away certificate.
command -v osslsigncode >/dev/null || need+=(osslsigncode)
command -v openssl      >/dev/null || need+=(openssl)
# The benchmark's launcher and driver; python3 also checks the README's recipes.
command -v gcc     >/dev/null || need+=(gcc libc6-dev)
# strip, which drops the debugging sections from the test prefixes' copies of Wine's modules.
command -v strip   >/dev/null || need+=(binutils)
[ -x /usr/bin/python3 ] || need+=(python3)
# fontTools, with which the tests give one prefix a substitute face for MS Sans Serif.
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || need+=(python3-fonttools)
# xdotool, which tells the end-to-end tests where the display's keyboard focus is.
command -v xdotool  >/dev/null || need+=(xdotool)
# chattr, with which a test makes ORVA.INI immutable.
command -v chattr  >/dev/null || need+=(e2fsprogs)

if [ ${#need[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
echo "setup: installing ${need[*]} (the first time a few minutes; apt prints its progress)" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: apt-get update" >&2
$SUDO apt-get update -q
echo "setup: apt-get install" >&2
$SUDO apt-get install -y -q --no-install-recommends -o Dpkg::Use-Pty=0 "${need[@]}"
