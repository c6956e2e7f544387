#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test under Wine:
#   bash scripts/test.sh [CTEST ARGS...]     e.g. -R wine_env --output-on-failure
# Whatever happens, the test display and wineservers are stopped at the end.
# Exits with ctest's status.
#   bash scripts/test.sh --debian 13 [CTEST ARGS...]
# does the same inside a Debian 13 root of its own (scripts/debian-root.sh), with that
# release's Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ "${1:-}" = --debian ]; then
    [ $# -ge 2 ] || { echo "usage: $0 --debian VERSION [CTEST ARGS...]" >&2; exit 2; }
    shift
    exec bash scripts/debian-root.sh "$@"
fi
build=$root/build   # binaryDir of the mingw-i686 preset

bash scripts/setup-debian.sh
trap 'bash "$root/tests/env/stop" "$build/testenv"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cmake --preset mingw-i686
cmake --build --preset mingw-i686
status=0
ctest --preset mingw-i686 "$@" || status=$?
exit "$status"
