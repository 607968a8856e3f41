#!/usr/bin/env python3
"""Writes the mission's own pictures: the minimap icons of the bomb (on the player's level,
above, below) and of an enemy (data/Pictures/Minimap, white shapes with a dark outline that the
map tints). The bomb's sounds come from tools/make_mission_sounds.py. The same files on every
run. Standard library only.

Run from anywhere: python3 tools/make_mission_assets.py [data folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_shop_art import supersampled, write_png  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SIZE = 64
OUTLINE = 3.0


def icon(inside):
    """inside(u, v) -> signed distance to the shape (negative inside), in pixels."""
    def shade(u, v):
        d = inside(u, v)
        if d > OUTLINE:
            return 0, 0, 0, 0
        if d > 0:
            return 0.05, 0.05, 0.05, 1
        return 1, 1, 1, 1
    return supersampled(SIZE, SIZE, shade)


def circle(cx, cy, r):
    return lambda u, v: math.hypot(u - cx, v - cy) - r


def box(cx, cy, hw, hh):
    def d(u, v):
        qx, qy = abs(u - cx) - hw, abs(v - cy) - hh
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)
    return d


def triangle(cx, cy, half, up):
    """An arrow head pointing up (or down), `half` its half width and its height."""
    def d(u, v):
        dy = (cy - v) if up else (v - cy)  # height above the base, towards the point
        across = abs(u - cx) - half * (1 - dy / half)
        return max(across * 0.7, -dy, dy - half)
    return d


def union(*shapes):
    return lambda u, v: min(s(u, v) for s in shapes)


def bomb(cx, cy, r):
    return union(circle(cx, cy, r), box(cx + r * 0.55, cy - r * 0.95, r * 0.22, r * 0.28))


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else DATA
    pictures = os.path.join(data, "Pictures", "Minimap")
    os.makedirs(pictures, exist_ok=True)
    c = SIZE / 2
    write_png(os.path.join(pictures, "Bomb.png"), SIZE, SIZE, icon(bomb(c, c + 4, 20)))
    write_png(os.path.join(pictures, "BombAbove.png"), SIZE, SIZE,
              icon(union(bomb(c - 6, c + 10, 15), triangle(c + 15, c - 4, 11, True))))
    write_png(os.path.join(pictures, "BombBelow.png"), SIZE, SIZE,
              icon(union(bomb(c - 6, c - 2, 15), triangle(c + 15, c + 16, 11, False))))
    write_png(os.path.join(pictures, "Enemy.png"), SIZE, SIZE, icon(triangle(c, c + 14, 22, True)))


if __name__ == "__main__":
    main()
