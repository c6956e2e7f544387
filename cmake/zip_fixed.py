#!/usr/bin/env python3
"""zip_fixed.py ZIP FILE...: writes ZIP holding each FILE (paths relative to the current folder,
kept as the entries' names), deflated, each entry dated 2000-01-01 00:00 and with no extra
field: the bytes depend on the files alone, never on when or where they were written (an
archiver's extended time stamps hold the files' access and change times)."""
import sys
import zipfile

archive, *files = sys.argv[1:]
with zipfile.ZipFile(archive, "w") as out:
    for name in files:
        entry = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3  # Unix, so that the permissions below are read as such
        entry.external_attr = 0o644 << 16
        with open(name, "rb") as data:
            out.writestr(entry, data.read())
