#!/usr/bin/env bash
# isolation.sh: a prefix made from a template shares the template's unchanged files, yet what
# Wine changes in it (a registry value, the Windows directory's win.ini rewritten in place) stays
# in it: the template, the other architecture's template and the other test prefixes keep their
# own bytes. So for the template of each architecture; and the two templates share the files
# they hold alike (the 32-bit system's, which a 64-bit prefix holds in SysWOW64), but not those
# that Wine rewrites in place. Wine's modules in the templates are kept without their debugging
# sections.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
state=${ORVA_TESTENV:?}
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
token=orva-isolation-$$-$RANDOM
win32=$(orva_template_dir "$state" win32)
win64=$(orva_template_dir "$state" win64)

fingerprint() { cat "$1/system.reg" "$1/user.reg" "$1/drive_c/windows/win.ini" | cksum; }
holds() { grep -qs "$token" "$1/user.reg" "$1/drive_c/windows/win.ini"; }
lacks() { ! holds "$1"; }
same_file() { [ "$(stat -c %d:%i "$1")" = "$(stat -c %d:%i "$2")" ]; }
distinct() { ! same_file "$1" "$2"; }
reflinks() { cp --reflink=always "$1" "$state/isolation.reflink" 2>/dev/null; }

# The first prefix of the table with architecture $1.
first_prefix_of() {
    local row name arch
    for row in "${ORVA_PREFIX_TABLE[@]}"; do
        read -r name arch _ <<<"$row"
        [ "$arch" = "$1" ] && { echo "$name"; return; }
    done
    return 1
}

dll=drive_c/windows/system32/user32.dll
clones=no
reflinks "$win32/$dll" && clones=yes
rm -f "$state/isolation.reflink"

for arch in win32 win64; do
    template=$(orva_template_dir "$state" "$arch")
    other_template=$win64
    [ "$arch" = win32 ] || other_template=$win32
    other=$state/prefix-$(first_prefix_of "$arch")
    prefix=$state/prefix-isolation-$arch
    template_before=$(fingerprint "$template")
    other_template_before=$(fingerprint "$other_template")
    other_ini_before=$(cksum <"$other/drive_c/windows/win.ini")

    orva_prefix_copy "$template" "$prefix" || { echo "FAILED: cannot copy the $arch template"; exit 1; }
    if [ "$clones" = yes ]; then
        check "$arch: the prefix has the template's files as clones" cmp -s "$template/$dll" "$prefix/$dll"
    else
        check "$arch: the prefix shares the template's unchanged files" same_file "$template/$dll" "$prefix/$dll"
    fi

    # Changes as a program makes them, in a server session of the prefix's own; the server
    # writes the registry to disk when it ends.
    unset DISPLAY
    orva_wine "$prefix" "$state/isolation.log" \
        wine reg add 'HKCU\Software\OrvaIsolation' /v Token /t REG_SZ /d "$token" /f
    orva_wine "$prefix" "$state/isolation.log" wine cmd /c "echo $token>>C:\\windows\\win.ini"
    orva_in_prefix "$prefix" wineserver -w

    check "$arch: the changes are in the prefix" holds "$prefix"
    check "$arch: the template keeps its bytes" [ "$(fingerprint "$template")" = "$template_before" ]
    check "$arch: the template holds none of them" lacks "$template"
    check "$arch: the other template keeps its bytes" \
        [ "$(fingerprint "$other_template")" = "$other_template_before" ]
    check "$arch: another prefix holds none of them" lacks "$other"
    check "$arch: another prefix keeps its win.ini" \
        [ "$(cksum <"$other/drive_c/windows/win.ini")" = "$other_ini_before" ]
    rm -rf "$prefix"
done

# The 32-bit system's files: the win32 template's System32, the win64 template's SysWOW64.
shared=$(cd "$win32/drive_c/windows/system32" && find . -maxdepth 1 -type f -name '*.dll' | sort |
    while read -r file; do
        cmp -s "$file" "$win64/drive_c/windows/syswow64/$file" && echo "$file"
    done | wc -l)
check "the templates hold 32-bit system files alike ($shared)" [ "$shared" -gt 100 ]
if [ "$clones" = no ]; then
    apart=$(cd "$win32/drive_c/windows/system32" && find . -maxdepth 1 -type f -name '*.dll' |
        while read -r file; do
            if cmp -s "$file" "$win64/drive_c/windows/syswow64/$file" &&
                    ! same_file "$file" "$win64/drive_c/windows/syswow64/$file"; then
                echo "$file"
            fi
        done | wc -l)
    check "every one of them is one file for both templates ($apart apart)" [ "$apart" -eq 0 ]
fi
# Wine's modules in a template lose their debugging sections and nothing else: the mark that
# makes them Wine's own and their code, as Wine installed them, stay.
has_debug() { objdump -h "$1" | grep -q '\.debug_'; }
lacks_debug() { ! has_debug "$1"; }
section_bytes() { objcopy -O binary --only-section="$2" "$1" /dev/stdout 2>/dev/null | cksum; }
# Whether modules $1 and $2 hold section $3, and hold it alike.
same_section() {
    local ours theirs
    ours=$(section_bytes "$1" "$3") theirs=$(section_bytes "$2" "$3")
    [ "${ours#* }" -gt 0 ] && [ "$ours" = "$theirs" ]
}
for arch in win32 win64; do
    template=$(orva_template_dir "$state" "$arch")
    machine=i386
    [ "$arch" = win32 ] || machine=x86_64
    module=$template/drive_c/windows/system32/shell32.dll
    installed=$(find /usr/lib -path "*/wine/$machine-windows/shell32.dll" -print -quit)
    check "$arch: shell32.dll keeps the mark of Wine's own modules" orva_is_wine_module "$module"
    check "$arch: shell32.dll has no debugging sections" lacks_debug "$module"
    check "$arch: Wine installed shell32.dll with them" has_debug "$installed"
    for section in .text .rsrc; do
        check "$arch: shell32.dll's $section is Wine's" same_section "$module" "$installed" "$section"
    done
done
for file in system.reg user.reg userdef.reg drive_c/windows/win.ini; do
    check "the templates have a $file each" distinct "$win32/$file" "$win64/$file"
done
checks_done
