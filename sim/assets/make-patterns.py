#!/usr/bin/env python3
"""Writes the display pattern tool's test patterns, full-screen for the regular watch (368 x 448 pixels, a 2x
screen of 184 x 224 points): a white field, a grid, a grey ramp and colour bars. Standard library only."""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 368, 448


def png(path, pixel):
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)  # no filter
        for x in range(WIDTH):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


BARS = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0), (0, 0, 255),
        (0, 0, 0)]


def main(folder):
    png(os.path.join(folder, "pattern-white.png"), lambda x, y: (255, 255, 255))
    png(os.path.join(folder, "pattern-grid.png"),
        lambda x, y: (255, 255, 255) if x % 32 < 2 or y % 32 < 2 else (0, 0, 0))
    png(os.path.join(folder, "pattern-ramp.png"), lambda x, y: (y * 255 // (HEIGHT - 1),) * 3)
    png(os.path.join(folder, "pattern-bars.png"), lambda x, y: BARS[x * len(BARS) // WIDTH])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
