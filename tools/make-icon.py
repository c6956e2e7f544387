#!/usr/bin/env python3
"""Draws the program icon (a page of text with a green check mark) as app/OrvaLic.ico.

Run again after changing the drawing; the .ico is committed so the build needs no Python.
"""
import struct
import sys
import zlib


def coverage(px, py, shapes):
    for shape in shapes:
        if shape(px, py):
            return True
    return False


def segment(x0, y0, x1, y1, width):
    def inside(px, py):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
        ex, ey = x0 + t * dx - px, y0 + t * dy - py
        return ex * ex + ey * ey <= (width / 2) ** 2
    return inside


def rect(x0, y0, x1, y1):
    return lambda px, py: x0 <= px <= x1 and y0 <= py <= y1


# Layers on a 32-unit square, back to front: (colour RGB, shapes).
PAGE = [rect(6, 2, 21, 30), rect(6, 9, 26, 30),
        lambda px, py: 21 <= px <= 26 and py >= 2 + (px - 21) * 7 / 5 and py <= 30]
OUTLINE = [segment(6, 2, 21, 2, 1.2), segment(21, 2, 26, 9, 1.2), segment(26, 9, 26, 30, 1.2),
           segment(26, 30, 6, 30, 1.2), segment(6, 30, 6, 2, 1.2)]
LINES = [rect(9, 7 + 4 * i, 19 if i < 1 else 23, 8 + 4 * i) for i in range(4)]
CHECK = [segment(11, 21, 16, 26, 3.6), segment(16, 26, 29, 11, 3.6)]
LAYERS = [((255, 255, 255), PAGE), ((64, 64, 80), OUTLINE), ((150, 160, 180), LINES), ((0, 140, 0), CHECK)]


def render(size):
    samples = 4
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0.0
            for layer_colour, shapes in LAYERS:
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        px = (x + (sx + 0.5) / samples) * 32 / size
                        py = (y + (sy + 0.5) / samples) * 32 / size
                        hits += coverage(px, py, shapes)
                cover = hits / samples ** 2
                # "over" compositing, straight alpha
                out_a = cover + a * (1 - cover)
                if out_a > 0:
                    r = (layer_colour[0] * cover + r * a * (1 - cover)) / out_a
                    g = (layer_colour[1] * cover + g * a * (1 - cover)) / out_a
                    b = (layer_colour[2] * cover + b * a * (1 - cover)) / out_a
                a = out_a
            row.append((int(b + 0.5), int(g + 0.5), int(r + 0.5), int(a * 255 + 0.5)))
        pixels.append(row)
    return pixels


def dib(size):
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes(p) for row in reversed(pixels) for p in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b"".join(
        bytes(sum((1 << (7 - bit)) for bit in range(8)
                  if byte * 8 + bit < size and row[byte * 8 + bit][3] == 0) for byte in range(mask_row))
        for row in reversed(pixels))
    return header + body + mask


def png(size):
    """The image as a PNG (straight RGBA, no filter), which Windows Vista and later read."""
    pixels = render(size)
    rows = b"".join(b"\0" + b"".join(bytes((r, g, b, a)) for b, g, r, a in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# Every size Windows asks for at 96, 120, 144 and 192 dpi, and the 256 of large views. XP reads
# only DIBs and asks for 16, 32 and 48; the other sizes are PNGs, a fraction of a DIB's bytes.
DIB_SIZES = (16, 32, 48)
SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def main(path):
    sizes = SIZES
    images = [dib(s) if s in DIB_SIZES else png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app/OrvaLic.ico")
