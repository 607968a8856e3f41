#!/usr/bin/env python3
"""Writes the weapon shop's interface pictures (data/Pictures/UI/*.png): the frame of a weapon
button, the frame of the viewed weapon's button and the coin. The frames are white and take
their colour from the image tint in the scene. Standard library only (zlib + struct).

Run from anywhere: python3 tools/make_shop_art.py [data folder]
"""
import math
import os
import struct
import sys
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SAMPLES = 4  # per axis, for smooth edges


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            r, g, b, a = pixel(x, y)
            row += bytes((int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5), int(a * 255 + 0.5)))
        rows.append(bytes(row))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def supersampled(width, height, shade):
    """shade(u, v) -> (r, g, b, a) at a point in pixels; averaged over SAMPLES^2 points."""
    def pixel(x, y):
        acc = [0.0, 0.0, 0.0, 0.0]
        for j in range(SAMPLES):
            for i in range(SAMPLES):
                r, g, b, a = shade(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                acc[0] += r * a
                acc[1] += g * a
                acc[2] += b * a
                acc[3] += a
        n = SAMPLES * SAMPLES
        a = acc[3] / n
        if a == 0:
            return 0, 0, 0, 0
        return acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a
    return pixel


def rounded_distance(u, v, width, height, radius):
    """Signed distance from the edge of a rounded rectangle (negative inside)."""
    qx = abs(u - width / 2) - (width / 2 - radius)
    qy = abs(v - height / 2) - (height / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def frame(width, height, radius, border, fill_top, fill_bottom, border_value):
    def shade(u, v):
        d = rounded_distance(u, v, width, height, radius)
        if d > 0:
            return 0, 0, 0, 0
        if d > -border:
            return border_value, border_value, border_value, 1
        t = v / height
        g = fill_top + (fill_bottom - fill_top) * t
        return g, g, g, 1
    return supersampled(width, height, shade)


def coin(size):
    c = size / 2

    def shade(u, v):
        d = math.hypot(u - c, v - c)
        if d > c - 1:
            return 0, 0, 0, 0
        # Light from the upper left: a brighter top, a darker rim and an inner ring.
        light = 1 - 0.25 * ((u + v) / size)
        if d > c - 6:
            k = 0.72 * light
        elif c * 0.58 < d < c * 0.66:
            k = 0.78 * light
        else:
            k = 1.0 * light
        return min(1, 1.0 * k + 0.1), min(1, 0.78 * k + 0.05), 0.22 * k, 1
    return supersampled(size, size, shade)


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else DATA, "Pictures", "UI")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "WeaponFrame.png"), 192, 128,
              frame(192, 128, 16, 3, 0.96, 0.80, 1.0))
    write_png(os.path.join(out, "WeaponFrameSelected.png"), 192, 128,
              frame(192, 128, 16, 7, 1.0, 0.86, 0.62))
    write_png(os.path.join(out, "Coin.png"), 64, 64, coin(64))


if __name__ == "__main__":
    main()
