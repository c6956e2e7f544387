#!/usr/bin/env bash
# check_exe.sh OBJDUMP ORVALIC_EXE MAJOR.MINOR: the executable is what installers can ship as it
# is: PE32 for i386, the GUI subsystem, ASLR and DEP on, imports only of DLLs every Windows has,
# the oldest supported Windows MAJOR.MINOR as its OS and subsystem version, and no time stamp.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
objdump=$1
exe=$2
windows=$3
headers=$("$objdump" -p "$exe")


characteristics=$((16#$(awk '/^DllCharacteristics/ {print $2}' <<<"$headers")))
imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers" | tr '[:lower:]' '[:upper:]' | sort)
echo "imports: $(tr '\n' ' ' <<<"$imports")"
field() { awk -v name="$1" '$1 == name {print $2}' <<<"$headers"; }
echo "OS version $(field MajorOSystemVersion).$(field MinorOSystemVersion)," \
     "subsystem version $(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"

allowed='^(KERNEL32|USER32|GDI32|COMCTL32|IMM32|MSVCRT)\.DLL$'
is_pe32_i386() { grep -q "file format pei-i386" <<<"$headers" && grep -q "(PE32)" <<<"$headers"; }
is_gui() { grep -qE "^Subsystem[[:space:]]+00000002" <<<"$headers"; }
has_characteristic() { (( characteristics & $1 )); }
imports_only_system_dlls() { [ -n "$imports" ] && ! grep -vqE "$allowed" <<<"$imports"; }
imports_no_runtime() { ! grep -qiE "libstdc|libgcc|winpthread" <<<"$imports"; }
version_is() { [ "$(field "Major$1Version").$(field "Minor$1Version")" = "$windows" ]; }

check "PE32 for i386" is_pe32_i386
check "GUI subsystem" is_gui
check "ASLR (dynamic base)" has_characteristic 0x40
check "DEP (NX compatible)" has_characteristic 0x100
check "imports only system DLLs" imports_only_system_dlls
check "no C++ runtime, libgcc or winpthread DLL" imports_no_runtime
check "OS version $windows" version_is OSystem
check "subsystem version $windows" version_is Subsystem
# The COFF header's TimeDateStamp, 8 bytes after the PE signature whose offset is at 0x3c.
pe_offset=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
stamp=$(od -An -tu4 -j$((pe_offset + 8)) -N4 "$exe" | tr -d ' ')
check "no time stamp (TimeDateStamp 0)" [ "$stamp" = 0 ]

checks_done
