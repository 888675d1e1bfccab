#!/usr/bin/env python3
"""Draws the image button's glyph of the hosted application (a white bold "P" on a blue square,
64 x 64, 32 bits per pixel) and prints it as the Glyph.Data property of a form resource: the
4-byte length of the bitmap file, then the file, as hex lines of 32 bytes indented for a child
object (six blanks). Usage: tools/make_glyph.py > glyph.txt, then paste into src/app/Mainm.dfm."""
import struct

SIZE = 64
BLUE = (0xD9, 0x6F, 0x1E, 0xFF)  # B, G, R, A
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)


def inside_p(x, y):
    """The letter, in top-down coordinates."""
    stem = 18 <= x < 28 and 12 <= y < 52
    bowl = 12 <= y < 38 and (18 <= x < 38 or (x - 38) ** 2 + (y - 25) ** 2 < 13 ** 2)
    hole = 20 <= y < 30 and (28 <= x < 38 or (x - 38) ** 2 + (y - 25) ** 2 < 5 ** 2)
    return stem or (bowl and not hole)


def bitmap():
    pixels = bytearray()
    for row in range(SIZE):  # bottom-up
        y = SIZE - 1 - row
        for x in range(SIZE):
            pixels += bytes(WHITE if inside_p(x, y) else BLUE)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + bytes(pixels)


def main():
    bmp = bitmap()
    data = struct.pack("<I", len(bmp)) + bmp
    lines = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    print("    Glyph.Data = {")
    for i, line in enumerate(lines):
        print("      " + line + ("}" if i == len(lines) - 1 else ""))


if __name__ == "__main__":
    main()
