#!/usr/bin/env bash
# profile_service.sh ORVALIC_EXE WRITE_ENTRY_EXE: what Wine's private-profile service makes of
# ORVA.INI when the program records its answer. For each file below, the program (closed with
# its close box, so it records 0) and write_entry (the same single call, nothing else) start
# from the same bytes; both must exit 0 and leave exactly the bytes given. The README's account
# of these changes is this table.
# Runs in the 96 dpi test prefix. The full disk is a tmpfs mounted here, which needs root.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
exe=$1
write_entry=$2
# shellcheck source-path=SCRIPTDIR source=prefix96.sh
. "$(dirname "${BASH_SOURCE[0]}")/prefix96.sh"
disk=$state/full-disk
work=$state/profile-service
mkdir -p "$work"

cleanup() {
    rm -f "$ini"
    if mountpoint -q "$disk"; then umount "$disk"; fi
}
trap cleanup EXIT

# Each case: the file before (written by before_NAME to $ini) and the bytes after (printed by
# after_NAME).
before_blank_lines() { printf '; the installer\r\n[Paths]\r\nTarget=C:\\Lumbrel\r\n\r\n[Installation]\r\nLicenseAgreed=1\r\n\r\n[Tail]\r\nX=1\r\n' >"$ini"; }
after_blank_lines() { printf '; the installer\r\n[Paths]\r\nTarget=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=0\r\n[Tail]\r\nX=1\r\n'; }

before_spaces() { printf ' [ Installation ] \r\n LicenseAgreed = 1 \r\n Other =  a b  \r\n' >"$ini"; }
after_spaces() { printf '[Installation]\r\nLicenseAgreed=0\r\nOther=a b\r\n'; }

before_lf_endings() { printf '[Paths]\nTarget=C:\\Lumbrel\n[Installation]\nLicenseAgreed=1\n' >"$ini"; }
after_lf_endings() { printf '[Paths]\r\nTarget=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=0\r\n'; }

utf16() { iconv -f UTF-8 -t UTF-16LE; }
before_utf16_with_bom() { { printf '\xff\xfe'; printf '[Paths]\r\nTarget=C\r\n[Installation]\r\nLicenseAgreed=1\r\n' | utf16; } >"$ini"; }
after_utf16_with_bom() { printf '\xff\xfe'; printf '[Paths]\r\nTarget=C\r\n[Installation]\r\nLicenseAgreed=0\r\n' | utf16; }

# Read as ANSI, every character's zero byte splits the lines: the other section is lost.
before_utf16_without_bom() { printf '[Paths]\r\nTarget=C\r\n[Installation]\r\nLicenseAgreed=1\r\n' | utf16 >"$ini"; }
after_utf16_without_bom() { printf '\r\n=\r\n\r\n\r\n\r\n=\r\n\r\n\r\n[Installation]\r\nLicenseAgreed=0\r\n'; }

# A disk with room for 4096 bytes of ORVA.INI, which holds 4093 and gains 17: the write is
# reported as a success, and the file ends after 4096 bytes.
notes() {
    local i
    printf '[Notes]\r\n'
    for (( i = 1; i <= 452; i++ )); do printf 'N%04d=x\r\n' "$i"; done
}
before_full_disk() {
    if ! mountpoint -q "$disk"; then
        mkdir -p "$disk"
        mount -t tmpfs -o size=8k orva-full-disk "$disk" || { echo "cannot mount a tmpfs (needs root)"; return 1; }
    fi
    rm -f "$disk"/*
    { printf '[Installation]\r\n'; notes; } >"$disk/ORVA.INI"
    # The rest of the disk, one page of tmpfs, is taken.
    head -c 4096 /dev/zero >"$disk/filler"
    rm -f "$ini"
    ln -s "$disk/ORVA.INI" "$ini"
}
after_full_disk() { { printf '[Installation]\r\nLicenseAgreed=0\r\n'; notes; } | head -c 4096; }

cases=(blank_lines spaces lf_endings utf16_with_bom utf16_without_bom full_disk)


run_program() {
    ( exec timeout 60 wine "$exe" ) &
    local program=$!
    if wine "$probe" wait-window "#32770" "$dialog" 20000 >/dev/null; then
        wine "$probe" close-window "#32770" "$dialog" >/dev/null
    fi
    wait "$program"
}

for name in "${cases[@]}"; do
    after_"$name" >"$work/$name.expected"
    for writer in OrvaLic write_entry; do
        rm -rf "$ini"
        if ! before_"$name"; then
            check "$name: $writer: the file is prepared" false
            continue
        fi
        if [ "$writer" = OrvaLic ]; then
            run_program
        else
            wine "$write_entry" 0
        fi
        status=$?
        cat "$ini" >"$work/$name.$writer" 2>/dev/null
        check "$name: $writer exits 0 (got $status)" [ "$status" -eq 0 ]
        check "$name: $writer leaves the expected bytes" cmp "$work/$name.expected" "$work/$name.$writer"
    done
done

checks_done
