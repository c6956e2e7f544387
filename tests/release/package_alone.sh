#!/usr/bin/env bash
# package_alone.sh ZIP VERSION EACH_FRESH DRIVER.exe: builds an NSIS installer and a Windows
# Installer package from the release package alone, as an installer author would, and runs them.
# It unpacks ZIP into an empty folder, takes from the unpacked INSTALLERS.md its installer script
# (the nsis block), its package source (the xml block that is a whole <Wix> source) and its build
# commands (the shell blocks), saves the first two in the unpacked folder beside a payload of its
# own, runs the commands there, and then runs the example test's rows against the two installers
# (DRIVER.exe, the example test, through EACH_FRESH: each case in a fresh prefix): accept,
# decline, an earlier accept then the close box, the entry twice then a session end, through
# the NSIS installer's pages and silently and through the package with /qn and /qb, and the
# switch and the property. Nothing here reads the source tree.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 ZIP VERSION EACH_FRESH DRIVER.exe" >&2; exit 2; }
zip=$1 version=$2 each_fresh=$3 driver=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cmake -E tar xf "$zip") || { echo "FAILED: cannot unpack $zip"; exit 1; }
folder=$work/OrvaLic-$version-win32
[ "$(ls -A "$work")" = "OrvaLic-$version-win32" ] || { echo "FAILED: $zip holds more than its folder"; exit 1; }
[ -f "$folder/INSTALLERS.md" ] || { echo "FAILED: no INSTALLERS.md in the package"; exit 1; }
cd "$folder" || exit 1

# The document's blocks: Lumbrel.nsi, Lumbrel.wxs and build.sh (the shell blocks in order).
python3 - "$folder/INSTALLERS.md" <<'PYTHON' || exit 1
import re
import sys

blocks = re.findall(r"^```(\w*)\n(.*?)^```$", open(sys.argv[1], encoding="utf-8").read(), re.S | re.M)
scripts = [body for language, body in blocks if language == "nsis"]
sources = [body for language, body in blocks if language == "xml" and "<Wix " in body]
commands = [body for language, body in blocks if language == "shell"]
if len(scripts) != 1 or len(sources) != 1 or not commands:
    sys.exit(f"FAILED: the document has {len(scripts)} nsis blocks, {len(sources)} whole <Wix> sources "
             f"and {len(commands)} shell blocks; expected 1, 1 and some")
open("Lumbrel.nsi", "w", encoding="utf-8").write(scripts[0])
open("Lumbrel.wxs", "w", encoding="utf-8").write(sources[0])
open("build.sh", "w", encoding="utf-8").write("".join(commands))
PYTHON
mkdir -p payload
printf 'Lumbrel, installed from the package alone (%s)\r\n' "$version" >payload/Lumbrel.txt
echo "package_alone: the document's build commands:"
cat build.sh
bash -e build.sh || { echo "FAILED: the document's build commands"; exit 1; }
for built in LumbrelSetup.exe Lumbrel.msi; do
    [ -f "$built" ] || { echo "FAILED: the build commands made no $built"; exit 1; }
done

rows=NoFileAccepts:NoFileDeclines:EarlierAcceptClosesWithTheCloseBox:EarlierAcceptTwiceSessionEnds
filter=
for runner in NsisSilent NsisPages MsiQuiet MsiBasic; do
    for row in ${rows//:/ }; do filter+="$runner/Example.InstallsOnlyAfterAFreshAccept/$row:"; done
done
filter+="NsisUnattended/Unattended.*/Switch:MsiUnattended/Unattended.*/Property"
ORVA_SETUP_UNIX=$folder/LumbrelSetup.exe ORVA_MSI_UNIX=$folder/Lumbrel.msi ORVA_PAYLOAD_UNIX=$folder/payload/Lumbrel.txt \
    bash "$each_fresh" "$driver" "$filter"
