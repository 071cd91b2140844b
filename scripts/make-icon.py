#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the application picture (a PNG) into a Windows icon file.

    scripts/make-icon.py assets/dozor.png assets/dozor.ico

The icon holds the picture at 16, 20, 24, 32, 40, 48, 64, 128 and 256 pixels
(only sizes up to the picture's own), each scaled down by area averaging
with premultiplied alpha and stored as PNG, as Windows Vista and later read
it. Needs nothing but Python's standard library.
"""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)


def read_png(path):
    """Returns (width, height, rows of RGBA tuples)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, palette, trns = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace:
        raise SystemExit(f"{path}: only 8-bit, non-interlaced pictures are supported")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        prev = line
        pixels = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if colour == 0:
                pixels.append((px[0], px[0], px[0], 255))
            elif colour == 2:
                pixels.append((px[0], px[1], px[2], 255))
            elif colour == 3:
                alpha = trns[px[0]] if trns and px[0] < len(trns) else 255
                pixels.append(palette[px[0]] + (alpha,))
            elif colour == 4:
                pixels.append((px[0], px[0], px[0], px[1]))
            else:
                pixels.append(tuple(px))
        rows.append(pixels)
    return width, height, rows


def scale(width, height, rows, size):
    """Area-averaged scaling of the whole picture to size x size."""
    out = []
    for oy in range(size):
        y0, y1 = oy * height / size, (oy + 1) * height / size
        line = []
        for ox in range(size):
            x0, x1 = ox * width / size, (ox + 1) * width / size
            acc = [0.0, 0.0, 0.0, 0.0]
            total = 0.0
            y = int(y0)
            while y < y1 and y < height:
                wy = min(y + 1, y1) - max(y, y0)
                x = int(x0)
                while x < x1 and x < width:
                    w = wy * (min(x + 1, x1) - max(x, x0))
                    r, g, b, a = rows[y][x]
                    acc[0] += r * a * w
                    acc[1] += g * a * w
                    acc[2] += b * a * w
                    acc[3] += a * w
                    total += w
                    x += 1
                y += 1
            alpha = acc[3] / total if total else 0
            if acc[3] > 0:
                pixel = tuple(min(255, round(acc[i] / acc[3])) for i in range(3)) + (min(255, round(alpha)),)
            else:
                pixel = (0, 0, 0, 0)
            line.append(pixel)
        out.append(line)
    return out


def write_png(rows):
    size = len(rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in line for v in px) for line in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: make-icon.py PICTURE.png ICON.ico")
    width, height, rows = read_png(sys.argv[1])
    images = [(s, write_png(scale(width, height, rows, s))) for s in SIZES if s <= max(width, height)]
    if not images:
        raise SystemExit("the picture is smaller than 16 pixels")
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, bodies = b"", b""
    for size, png in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png), offset)
        bodies += png
        offset += len(png)
    with open(sys.argv[2], "wb") as f:
        f.write(head + entries + bodies)


if __name__ == "__main__":
    main()
