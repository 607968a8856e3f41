#!/usr/bin/env python3
"""Writes the game's surface textures (data/Textures/*.png) and their materials
(data/Materials/*.json) from code: one palette, one noise, one routine per surface. Each
material's tileSize is the real size the picture shows, so bricks, slabs and planks keep their
size on any wall (the renderer's box and cylinder mapping measure in metres).

The look is low-poly: flat colour fields of the palette with a little grain and wear, edges
drawn crisp, nothing photographic. Light neutral textures (plaster, metal, concrete) are tinted
per object by the mesh renderer's colour; coloured ones (brick, roof tiles, wood) carry theirs.

Standard library only (zlib + struct). Run from anywhere: python3 tools/make_textures.py [data folder]
"""
import json
import math
import os
import random
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# The palette (sRGB 0..1). Every texture and the scenes' tints draw from it.
PALETTE = {
    "brick": (0.58, 0.30, 0.22),
    "brick_dark": (0.45, 0.22, 0.17),
    "brick_light": (0.66, 0.38, 0.28),
    "mortar": (0.70, 0.67, 0.61),
    "plaster": (0.90, 0.88, 0.84),
    "concrete": (0.74, 0.73, 0.70),
    "asphalt": (0.25, 0.25, 0.26),
    "marking_white": (0.88, 0.87, 0.82),
    "marking_yellow": (0.90, 0.72, 0.25),
    "paving": (0.66, 0.64, 0.60),
    "paving_joint": (0.46, 0.45, 0.42),
    "roof": (0.64, 0.31, 0.21),
    "roof_dark": (0.44, 0.20, 0.14),
    "wood": (0.62, 0.44, 0.26),
    "wood_dark": (0.42, 0.28, 0.16),
    "metal": (0.80, 0.81, 0.82),
    "metal_dark": (0.42, 0.43, 0.45),
    "glass": (0.20, 0.27, 0.33),
    "glass_light": (0.46, 0.56, 0.64),
    "frame": (0.93, 0.92, 0.88),
    "sill": (0.78, 0.76, 0.72),
    "grass": (0.38, 0.45, 0.27),
    "dirt": (0.50, 0.42, 0.30),
    "camo_khaki": (0.55, 0.53, 0.39),
    "camo_olive": (0.36, 0.39, 0.24),
    "camo_brown": (0.42, 0.32, 0.21),
    "camo_black": (0.17, 0.18, 0.14),
}


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scale(c, f):
    return tuple(x * f for x in c)


class Noise:
    """Tileable value noise on a `period` grid, smooth between lattice points."""

    def __init__(self, period, seed):
        rnd = random.Random(seed)
        self.p = period
        self.v = [[rnd.random() for _ in range(period)] for _ in range(period)]

    def at(self, x, y):  # x, y in lattice units
        p = self.p
        xi, yi = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - xi, y - yi
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        x0, y0, x1, y1 = xi % p, yi % p, (xi + 1) % p, (yi + 1) % p
        a = self.v[y0][x0] + (self.v[y0][x1] - self.v[y0][x0]) * fx
        b = self.v[y1][x0] + (self.v[y1][x1] - self.v[y1][x0]) * fx
        return a + (b - a) * fy


class Fbm:
    """Octaves of tileable noise over a picture of `size` pixels: value 0..1 at a pixel."""

    def __init__(self, size, base, octaves, seed):
        self.size = size
        self.layers = [Noise(base << i, seed * 31 + i) for i in range(octaves)]

    def at(self, x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for n in self.layers:
            total += n.at(x * n.p / self.size, y * n.p / self.size) * amp
            norm += amp
            amp *= 0.5
        return total / norm


class Picture:
    def __init__(self, w, h, color=(0, 0, 0), alpha=False):
        self.w, self.h, self.alpha = w, h, alpha
        self.px = [[tuple(color) + ((1.0,) if alpha else ()) for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        self.px[y % self.h][x % self.w] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills [x0, x1) x [y0, y1), wrapping around the edges (tileable)."""
        for y in range(y0, y1):
            row = self.px[y % self.h]
            for x in range(x0, x1):
                row[x % self.w] = c if len(c) == len(row[0]) else tuple(c) + row[x % self.w][3:]

    def shade(self, fn):
        """Replaces every pixel by fn(x, y, colour)."""
        for y in range(self.h):
            row = self.px[y]
            for x in range(self.w):
                row[x] = fn(x, y, row[x])

    def grain(self, fbm, amount, fine=0.0, seed=1):
        """Darkens and lightens by the noise (and a little per-pixel grain)."""
        rnd = random.Random(seed)

        def f(x, y, c):
            k = 1 + (fbm.at(x, y) - 0.5) * 2 * amount + (rnd.random() - 0.5) * fine
            return tuple(v * k for v in c[:3]) + c[3:]

        self.shade(f)

    def write(self, path):
        """A PNG, 8 bits a channel; colours are rounded to even steps so the file stays small."""
        chans = 4 if self.alpha else 3
        raw = bytearray()
        prev = bytes(self.w * chans)
        for row in self.px:
            line = bytearray()
            for c in row:
                for i in range(chans):
                    v = int(round(max(0.0, min(1.0, c[i])) * 255 / 2)) * 2
                    line.append(min(255, v))
            # Paeth-free, simple filters: the one with the smallest sum wins per row.
            best = None
            for ftype in (0, 1, 2):
                out = bytearray([ftype])
                for i, v in enumerate(line):
                    left = line[i - chans] if i >= chans else 0
                    up = prev[i]
                    out.append((v - (0 if ftype == 0 else left if ftype == 1 else up)) & 0xFF)
                score = sum(b if b < 128 else 256 - b for b in out[1:])
                if best is None or score < best[0]:
                    best = (score, out)
            raw += best[1]
            prev = bytes(line)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6 if self.alpha else 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


P = PALETTE


# ---------------------------------------------------------------- surfaces

def bricks(pic, x0, y0, w, h, course, brick_len, seed, mortar=2):
    """Running-bond brick courses over a region, each brick its own shade."""
    rnd = random.Random(seed)
    pic.rect(x0, y0, x0 + w, y0 + h, P["mortar"])
    rows = h // course
    for r in range(rows):
        shift = (brick_len // 2) * (r % 2)
        for b in range(-1, w // brick_len + 1):
            bx = x0 + b * brick_len + shift
            tone = mix(P["brick_dark"], P["brick_light"], rnd.random())
            lo, hi = max(bx, x0), min(bx + brick_len - mortar, x0 + w)
            if hi > lo:
                pic.rect(lo, y0 + r * course, hi, y0 + (r + 1) * course - mortar, tone)


def brick():
    pic = Picture(256, 256)
    bricks(pic, 0, 0, 256, 256, 16, 64, seed=3)
    pic.grain(Fbm(256, 8, 4, 11), 0.10, 0.05, seed=1)
    return pic


def window(pic, x0, y0, w, h):
    """A window: sill, frame, two panes with a lighter reflection towards the top."""
    pic.rect(x0 - 4, y0 + h, x0 + w + 4, y0 + h + 6, P["sill"])
    pic.rect(x0 - 3, y0 - 3, x0 + w + 3, y0 + h, P["frame"])
    mid = x0 + w // 2
    for px0, px1 in ((x0 + 3, mid - 2), (mid + 2, x0 + w - 3)):
        for y in range(y0 + 3, y0 + h - 3):
            t = (y - y0) / h
            c = mix(P["glass_light"], P["glass"], min(1.0, t * 1.6))
            pic.rect(px0, y, px1, y + 1, c)
    pic.rect(x0 + 3, y0 + h // 3, x0 + w - 3, y0 + h // 3 + 2, P["frame"])


def facade(wall):
    """One bay of one storey, 3 m x 3 m: a window 1.2 m wide with its sill at 0.9 m."""
    pic = Picture(256, 256)
    if wall == "brick":
        bricks(pic, 0, 0, 256, 256, 8, 32, seed=5, mortar=1)
        pic.grain(Fbm(256, 8, 4, 12), 0.08, 0.05, seed=2)
    else:
        pic.rect(0, 0, 256, 256, P["plaster"])
        pic.grain(Fbm(256, 4, 5, 13), 0.07, 0.03, seed=3)
        pic.rect(0, 248, 256, 256, scale(P["plaster"], 0.82))  # the storey's band
    # Rows run top to bottom: the window's top at 0.75 m below the storey's top.
    window(pic, 77, 64, 102, 115)
    return pic


def plaster():
    pic = Picture(256, 256, P["plaster"])
    f = Fbm(256, 4, 5, 21)
    stains = Fbm(256, 2, 3, 22)

    def wear(x, y, c):
        k = 1 + (f.at(x, y) - 0.5) * 0.12 - max(0.0, stains.at(x, y) - 0.62) * 0.5
        return tuple(v * k for v in c)

    pic.shade(wear)
    return pic


def concrete():
    """Cast panels 2.4 m x 1.2 m: a seam round each and four form-tie holes."""
    pic = Picture(256, 128, P["concrete"])
    pic.grain(Fbm(256, 8, 4, 31), 0.10, 0.06, seed=4)
    seam = scale(P["concrete"], 0.7)
    pic.rect(0, 0, 256, 2, seam)
    pic.rect(0, 0, 2, 128, seam)
    for x in (32, 96, 160, 224):
        for y in (32, 96):
            pic.rect(x - 2, y - 2, x + 2, y + 2, scale(P["concrete"], 0.55))
    return pic


def asphalt():
    pic = Picture(256, 256, P["asphalt"])
    pic.grain(Fbm(256, 16, 3, 41), 0.12, 0.16, seed=5)
    return pic


def road():
    """A street across its whole width (tileSize x: the road's width) and 9 m along it: edge
    lines and a dashed centre line (3 m dash, 6 m gap)."""
    pic = asphalt()
    w, h = 256, 256
    line = int(0.12 / 12 * w) + 1  # about 12 cm on a 12 m road
    edge = int(0.5 / 12 * w)
    worn = Fbm(256, 16, 2, 42)

    def paint(x0, x1, y0, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if worn.at(x, y) > 0.25:
                    pic.put(x, y, mix(pic.px[y % h][x % w], c, 0.9))

    paint(edge, edge + line, 0, h, P["marking_white"])
    paint(w - edge - line, w - edge, 0, h, P["marking_white"])
    paint(w // 2 - line // 2 - 1, w // 2 + line // 2 + 1, 0, h // 3, P["marking_white"])
    return pic


def pavement():
    """Square slabs of 0.5 m (the picture: 2 m x 2 m), each its own shade."""
    pic = Picture(256, 256, P["paving_joint"])
    rnd = random.Random(7)
    for j in range(4):
        for i in range(4):
            tone = scale(P["paving"], 0.92 + rnd.random() * 0.12)
            pic.rect(i * 64 + 2, j * 64 + 2, i * 64 + 63, j * 64 + 63, tone)
    pic.grain(Fbm(256, 8, 4, 51), 0.10, 0.08, seed=6)
    return pic


def roof_tiles():
    """Rows of round-ended clay tiles, 0.25 m a row (the picture: 2 m x 2 m)."""
    pic = Picture(256, 256, P["roof_dark"])
    rnd = random.Random(9)
    row, width = 32, 32
    for r in range(256 // row):
        shift = (width // 2) * (r % 2)
        for t in range(256 // width + 1):
            x0 = t * width + shift
            tone = mix(P["roof_dark"], P["roof"], 0.65 + rnd.random() * 0.35)
            for y in range(row):
                # Each tile is lit at its lower edge and shaded where the next row overlaps it.
                k = 0.78 + 0.3 * (y / row)
                for x in range(1, width - 1):
                    dx = (x - width / 2) / (width / 2)
                    if y > row - 6 and dx * dx + ((y - (row - 6)) / 6) ** 2 > 1:
                        continue
                    pic.put(x0 + x, r * row + y, scale(tone, k * (1 - 0.12 * dx * dx)))
    pic.grain(Fbm(256, 8, 3, 61), 0.08, 0.05, seed=7)
    return pic


def planks(pic, x0, y0, w, h, count, seed, vertical=False):
    rnd = random.Random(seed)
    grain = Fbm(256, 4, 4, seed)
    size = (w if vertical else h) // count
    for i in range(count):
        tone = mix(P["wood_dark"], P["wood"], 0.6 + rnd.random() * 0.4)
        off = rnd.random() * 100
        for a in range(size):
            for b in range(w if not vertical else h):
                x, y = (x0 + i * size + a, y0 + b) if vertical else (x0 + b, y0 + i * size + a)
                g = grain.at((b * 0.25 + off) % 256, a * 3 + i * 40)
                k = 0.85 + 0.3 * g
                if a == 0 or a == size - 1:
                    k *= 0.55  # the gap between planks
                pic.put(x, y, scale(tone, k))


def wood():
    """Planks 0.25 m wide (the picture: 1 m x 1 m)."""
    pic = Picture(256, 256)
    planks(pic, 0, 0, 256, 256, 4, 71)
    return pic


def crate():
    """One face of a crate: a frame of planks round four boards (mesh mapping: a face is the
    whole picture)."""
    pic = Picture(256, 256)
    planks(pic, 0, 0, 256, 256, 5, 72)
    planks(pic, 0, 0, 256, 32, 1, 73)
    planks(pic, 0, 224, 256, 32, 1, 74)
    planks(pic, 0, 32, 32, 192, 1, 75, vertical=True)
    planks(pic, 224, 32, 32, 192, 1, 76, vertical=True)
    for x, y in ((16, 16), (240, 16), (16, 240), (240, 240)):
        pic.rect(x - 3, y - 3, x + 3, y + 3, P["metal_dark"])
    return pic


def metal():
    """Brushed sheet with a seam at the edges and fine scratches (1 m x 1 m), light and neutral:
    the renderer's colour paints it."""
    pic = Picture(128, 128, P["metal"])
    brush = Fbm(128, 4, 3, 81)
    rnd = random.Random(8)

    def brushed(x, y, c):
        k = 0.94 + 0.08 * brush.at(x * 0.1, y * 4) + (rnd.random() - 0.5) * 0.03
        return tuple(v * k for v in c)

    pic.shade(brushed)
    pic.rect(0, 0, 128, 1, P["metal_dark"])
    pic.rect(0, 0, 1, 128, P["metal_dark"])
    for _ in range(14):
        x, y, n = rnd.randrange(128), rnd.randrange(128), rnd.randrange(6, 24)
        for i in range(n):
            pic.put(x + i, y + i // 3, scale(P["metal"], 1.08))
    return pic


def barrel():
    """A steel drum's side (cylinder mapping, half way round and its whole height): two rolling
    hoops and worn paint at the rims, light so the renderer's colour paints it."""
    pic = metal()
    h = pic.h
    wear = Fbm(128, 8, 3, 91)
    for hoop in (h // 3, 2 * h // 3):
        for dy, k in ((-3, 1.1), (-2, 1.05), (-1, 0.9), (0, 0.7), (1, 0.6), (2, 0.75)):
            pic.rect(0, hoop + dy, pic.w, hoop + dy + 1, scale(P["metal"], k))
    for y in list(range(0, 5)) + list(range(h - 5, h)):
        for x in range(pic.w):
            if wear.at(x, y) > 0.45:
                pic.put(x, y, P["metal_dark"])
    return pic


def camouflage():
    """A woodland pattern of four colours in soft-edged blobs (0.6 m x 0.6 m)."""
    pic = Picture(128, 128)
    a, b, c = Fbm(128, 4, 3, 101), Fbm(128, 4, 3, 102), Fbm(128, 8, 2, 103)

    def pattern(x, y, _):
        if c.at(x, y) > 0.68:
            return P["camo_black"]
        if a.at(x, y) > 0.55:
            return P["camo_brown"]
        if b.at(x, y) > 0.5:
            return P["camo_olive"]
        return P["camo_khaki"]

    pic.shade(pattern)
    pic.grain(Fbm(128, 16, 2, 104), 0.05, 0.06, seed=9)
    return pic


def ground():
    """Trodden grass with patches of bare earth (6 m x 6 m)."""
    pic = Picture(256, 256)
    patches, tufts = Fbm(256, 4, 4, 111), Fbm(256, 32, 2, 112)

    def earth(x, y, _):
        t = max(0.0, min(1.0, (patches.at(x, y) - 0.5) * 5))
        c = mix(P["grass"], P["dirt"], t)
        return scale(c, 0.9 + 0.2 * tufts.at(x, y))

    pic.shade(earth)
    pic.grain(Fbm(256, 8, 2, 113), 0.04, 0.12, seed=10)
    return pic


def bullet_hole():
    """A bullet mark: a dark hole, a ring of crushed material and flecks, transparent around.
    The core covers most of the picture so that the mark still reads when mipmapped small."""
    n = 64
    pic = Picture(n, n, (0, 0, 0), alpha=True)
    rnd = random.Random(12)
    for y in range(n):
        for x in range(n):
            dx, dy = (x + 0.5 - n / 2) / (n / 2), (y + 0.5 - n / 2) / (n / 2)
            r = math.hypot(dx, dy) * (1 + 0.08 * math.sin(math.atan2(dy, dx) * 7))
            if r < 0.5:
                c, a = (0.04, 0.04, 0.04), 1.0
            elif r < 0.72:
                t = (r - 0.5) / 0.22
                c, a = mix((0.10, 0.09, 0.08), (0.26, 0.24, 0.22), t), 1.0
            elif r < 1.0:
                c, a = (0.36, 0.34, 0.31), max(0.0, 1 - (r - 0.72) / 0.28) * (0.6 + 0.4 * rnd.random())
            else:
                c, a = (0.4, 0.4, 0.4), 0.0
            pic.px[y][x] = c + (a,)
    return pic


def window_unit():
    """A whole window for a window box (mesh mapping: the front face is the picture): a light
    frame round two casements under a transom, the glass darker below its sky reflection, a
    curtain's edge at one side. 1.2 m x 1.5 m."""
    pic = Picture(96, 120, P["frame"])
    rnd = random.Random(31)
    curtain = mix(P["plaster"], P["roof"], 0.35)
    for px0, py0, px1, py1 in ((7, 7, 46, 38), (50, 7, 89, 38), (7, 42, 46, 113), (50, 42, 89, 113)):
        for y in range(py0, py1):
            t = (y - 7) / 106
            for x in range(px0, px1):
                # A diagonal sheen across the glass, as the sky catches it.
                d = ((x - px0) + (y - py0) * 0.6) / 40.0
                sheen = 0.25 if 0.55 < d % 1.6 < 0.8 else 0.0
                c = mix(P["glass_light"], P["glass"], min(1.0, t * 1.5))
                pic.put(x, y, mix(c, P["glass_light"], sheen))
    side = rnd.choice((0, 1))
    cx0, cx1 = (7, 16) if side == 0 else (80, 89)
    pic.rect(cx0, 42, cx1, 113, scale(curtain, 0.9))
    pic.rect(0, 0, 96, 2, scale(P["frame"], 0.8))       # the reveal's shadow at the top
    pic.rect(0, 0, 2, 120, scale(P["frame"], 0.88))
    pic.grain(Fbm(96, 4, 2, 32), 0.03, 0.02, seed=11)
    return pic


def door_unit():
    """A panelled wooden door in its frame with a pane at the top and a brass handle (mesh
    mapping: the front face is the picture). 1.2 m x 2.3 m."""
    pic = Picture(96, 184, P["frame"])
    planks(pic, 8, 8, 80, 176, 4, 41, vertical=True)
    dark = scale(P["wood_dark"], 0.8)
    for y0, y1 in ((52, 104), (116, 170)):
        for x0, x1 in ((16, 44), (52, 80)):
            pic.rect(x0, y0, x1, y0 + 2, dark)
            pic.rect(x0, y0, x0 + 2, y1, dark)
            pic.rect(x0, y1 - 2, x1, y1, scale(P["wood"], 1.15))
            pic.rect(x1 - 2, y0, x1, y1, scale(P["wood"], 1.1))
    for y in range(16, 42):
        pic.rect(16, y, 80, y + 1, mix(P["glass_light"], P["glass"], (y - 16) / 26))
    pic.rect(46, 16, 50, 42, P["frame"])
    pic.rect(70, 108, 78, 113, (0.78, 0.62, 0.25))
    pic.rect(0, 176, 96, 184, scale(P["concrete"], 0.8))  # the step's shadow line
    return pic


def clock_face():
    """A clock's dial: a white disc, twelve marks, hands at ten past ten, a dark stone surround
    (mesh mapping)."""
    n = 128
    pic = Picture(n, n, scale(P["concrete"], 0.75))
    ink = (0.1, 0.1, 0.12)
    for y in range(n):
        for x in range(n):
            r = math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2)
            if r < 0.86:
                pic.px[y][x] = (0.95, 0.93, 0.86)
            elif r < 0.94:
                pic.px[y][x] = (0.72, 0.58, 0.26)
    for k in range(12):
        a = k * math.pi / 6
        for t in range(60, 76 if k % 3 else 80):
            tt = t / 100
            for w in (-1, 0, 1):
                x = n / 2 + math.sin(a) * tt * n / 2 + math.cos(a) * w
                y = n / 2 - math.cos(a) * tt * n / 2 + math.sin(a) * w
                pic.put(int(x), int(y), ink)

    def hand(angle, length, width):
        for t in range(int(length * n / 2)):
            for w in range(-width, width + 1):
                x = n / 2 + math.sin(angle) * t + math.cos(angle) * w * 0.7
                y = n / 2 - math.cos(angle) * t + math.sin(angle) * w * 0.7
                pic.put(int(x), int(y), ink)

    hand(math.radians(300 + 5), 0.5, 3)   # the hour hand near ten
    hand(math.radians(60), 0.74, 2)       # the minute hand at ten past
    pic.rect(n // 2 - 4, n // 2 - 4, n // 2 + 4, n // 2 + 4, ink)
    return pic


def bus_sign():
    """The bus stop's sign: a yellow-ringed green disc with a white bus on it (mesh mapping)."""
    n = 96
    pic = Picture(n, n, P["marking_yellow"])
    green = (0.12, 0.45, 0.28)
    for y in range(n):
        for x in range(n):
            if math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) < n * 0.42:
                pic.px[y][x] = green
    white = (0.95, 0.95, 0.92)
    pic.rect(24, 30, 72, 60, white)                     # the bus
    for x0 in (28, 40, 52, 62):
        pic.rect(x0, 34, x0 + 7, 44, green)             # its windows
    pic.rect(28, 60, 36, 66, white)
    pic.rect(60, 60, 68, 66, white)                     # its wheels
    return pic


# name: (routine, material fields)
TEXTURES = {
    "Brick": (brick, {"mapping": 1, "tileSize": [1.2, 1.2]}),
    "FacadeBrick": (lambda: facade("brick"), {"mapping": 1, "tileSize": [3, 3]}),
    "FacadePlaster": (lambda: facade("plaster"), {"mapping": 1, "tileSize": [3, 3]}),
    "Plaster": (plaster, {"mapping": 1, "tileSize": [2, 2]}),
    "Concrete": (concrete, {"mapping": 1, "tileSize": [2.4, 1.2]}),
    "Asphalt": (asphalt, {"mapping": 1, "tileSize": [4, 4]}),
    "Road": (road, {"mapping": 1, "tileSize": [12, 9]}),
    "Pavement": (pavement, {"mapping": 1, "tileSize": [2, 2]}),
    "RoofTiles": (roof_tiles, {"mapping": 1, "tileSize": [2, 2]}),
    "Wood": (wood, {"mapping": 1, "tileSize": [1, 1]}),
    "Crate": (crate, {"mapping": 0}),
    "Metal": (metal, {"mapping": 1, "tileSize": [1, 1]}),
    "Barrel": (barrel, {"mapping": 2, "tileSize": [0.943, 1.2]}),
    "Camouflage": (camouflage, {"mapping": 1, "tileSize": [0.6, 0.6]}),
    "Ground": (ground, {"mapping": 1, "tileSize": [6, 6]}),
    "BulletHole": (bullet_hole, {"mapping": 0, "decal": True}),
    "Window": (window_unit, {"mapping": 0}),
    "Door": (door_unit, {"mapping": 0}),
    "ClockFace": (clock_face, {"mapping": 0}),
    "BusSign": (bus_sign, {"mapping": 0}),
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    tex_dir = os.path.join(root, "Textures")
    mat_dir = os.path.join(root, "Materials")
    os.makedirs(tex_dir, exist_ok=True)
    os.makedirs(mat_dir, exist_ok=True)
    for name, (make, fields) in TEXTURES.items():
        make().write(os.path.join(tex_dir, name + ".png"))
        material = {"texture": "Textures/" + name}
        material.update(fields)
        with open(os.path.join(mat_dir, name + ".json"), "w") as f:
            json.dump(material, f, indent=2)
            f.write("\n")
        print(name)


if __name__ == "__main__":
    main()
