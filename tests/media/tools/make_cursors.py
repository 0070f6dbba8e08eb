#!/usr/bin/env python3
"""Draws the program's two cursors and writes them as Windows .cur files.

    tests/media/tools/make_cursors.py resources/

WAIT02.CUR: an hourglass, hot spot in its middle.
draw.cur:   a marker pen slanting up to the right, hot spot at its tip.

Each file holds one 32 x 32 image, 32 bits per pixel (BGRA) with the 1-bit
AND mask that older readers use for transparency.
"""
import os
import struct
import sys

SIZE = 32


def blank():
    return [[None] * SIZE for _ in range(SIZE)]


def put(img, x, y, rgb):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = rgb


def hourglass():
    img = blank()
    black, glass, sand = (0, 0, 0), (235, 240, 250), (210, 160, 40)
    top, bottom = 3, 28
    for y in range(top, bottom + 1):
        # Half width narrows linearly to the waist at the middle row.
        t = abs(y - 15.5) / 12.5
        half = max(1, round(1 + t * 9))
        for x in range(16 - half, 16 + half):
            edge = x in (16 - half, 16 + half - 1)
            if edge:
                put(img, x, y, black)
            else:
                filled = (y > 18 and y - 18 > (bottom - y) * 0.2) or (y < 13 and y > 8)
                put(img, x, y, sand if filled else glass)
    for y in (top - 1, top, bottom, bottom + 1):
        for x in range(5, 27):
            put(img, x, y, black)
    return img, (16, 16)


def marker():
    img = blank()
    black, body, tip = (0, 0, 0), (60, 90, 200), (20, 20, 20)
    # The pen's axis runs from the tip (1, 30) up to (27, 4).
    for s in range(0, 27):
        cx, cy = 1 + s, 30 - s
        width = 1 if s < 3 else (2 if s < 6 else 3)
        for d in range(-width, width + 1):
            x, y = cx + d, cy + d
            colour = tip if s < 6 else body
            if abs(d) == width:
                colour = black
            put(img, x, y, colour)
            put(img, x + 1, y, colour if abs(d) != width else black)
    return img, (1, 30)


def cur_bytes(img, hotspot):
    xor = bytearray()
    mask = bytearray()
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            px = img[y][x]
            if px is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                r, g, b = px
                xor += bytes((b, g, r, 255))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return icondir + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources"
    os.makedirs(out, exist_ok=True)
    for name, (img, hot) in (("WAIT02.CUR", hourglass()), ("draw.cur", marker())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(cur_bytes(img, hot))


if __name__ == "__main__":
    main()
