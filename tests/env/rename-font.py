#!/usr/bin/env python3
"""rename-font.py SOURCE.ttf FAMILY TARGET.ttf: a copy of a TrueType font that calls itself
FAMILY, so that a Wine prefix can be given a face of its own for a family name that Wine
otherwise draws with one of its own fonts (whose family always wins over a substitution)."""
import sys

from fontTools.ttLib import TTFont


def main(source: str, family: str, target: str) -> None:
    font = TTFont(source)
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    full = family if style == "Regular" else f"{family} {style}"
    postscript = full.replace(" ", "")
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (4, 18):
            names.setName(full, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(postscript, record.nameID, record.platformID, record.platEncID, record.langID)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: rename-font.py SOURCE.ttf FAMILY TARGET.ttf")
    main(*sys.argv[1:])
