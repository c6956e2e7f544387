#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test under Wine:
#   bash scripts/test.sh [CTEST ARGS...]     e.g. -R wine_env --output-on-failure
# Whatever happens, the test display and wineservers are stopped at the end.
# Exits with ctest's status.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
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
