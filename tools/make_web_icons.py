#!/usr/bin/env python3
"""Writes the browser game's icons (web/icons/icon-192.png, icon-512.png): a bomb with a lit fuse
inside a sight's ring, on the game's dark red, drawn from signed distances with one pixel of
anti-aliasing. The picture keeps to the middle 80 % of the square, so a home screen that cuts the
icon into a circle or a rounded square ("maskable") loses none of it. Standard library only.

Run from anywhere: python3 tools/make_web_icons.py
"""
import math
import os

from make_hud import circle, ring, stroke, union
from make_weapon_art import write_png

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "icons")

BACKGROUND = (122, 24, 18)
RING = (245, 236, 220)
BOMB = (28, 28, 32)
SHINE = (92, 92, 104)
FUSE = (196, 160, 96)
SPARK = (255, 196, 40)


def box(x0, y0, x1, y1):
    def d(x, y):
        dx = max(x0 - x, 0.0, x - x1)
        dy = max(y0 - y, 0.0, y - y1)
        inside = max(x0 - x, x - x1, y0 - y, y - y1)
        return math.hypot(dx, dy) if dx > 0 or dy > 0 else inside
    return d


def star(cx, cy, r):
    """A four-pointed spark."""
    def d(x, y):
        dx, dy = abs(x - cx), abs(y - cy)
        return min(dx * 0.25 + dy, dx + dy * 0.25) - r * 0.25
    return d


# The picture in a unit square (0..1, y down), painted in order.
def layers():
    sight = union(ring(0.5, 0.5, 0.31, 0.035),
                  stroke(0.5, 0.12, 0.5, 0.23, 0.035), stroke(0.5, 0.77, 0.5, 0.88, 0.035),
                  stroke(0.12, 0.5, 0.23, 0.5, 0.035), stroke(0.77, 0.5, 0.88, 0.5, 0.035))
    return [
        (sight, RING),
        (circle(0.5, 0.54, 0.19), BOMB),
        (box(0.46, 0.3, 0.54, 0.37), BOMB),
        (circle(0.43, 0.48, 0.042), SHINE),
        (stroke(0.5, 0.31, 0.59, 0.22, 0.025), FUSE),
        (star(0.615, 0.195, 0.065), SPARK),
    ]


def render(size):
    shapes = layers()
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = (px + 0.5) / size, (py + 0.5) / size
            colour = list(BACKGROUND)
            for shape, c in shapes:
                # One pixel of anti-aliasing: coverage from the distance in pixels.
                cover = max(0.0, min(1.0, 0.5 - shape(x, y) * size))
                if cover > 0:
                    colour = [round(a + (b - a) * cover) for a, b in zip(colour, c)]
            row.extend(colour + [255])
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in (192, 512):
        path = os.path.join(OUT, f"icon-{size}.png")
        write_png(path, size, size, render(size))
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
