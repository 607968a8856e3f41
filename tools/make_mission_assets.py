#!/usr/bin/env python3
"""Writes the mission's own pictures and sounds: the minimap icons of the bomb (on the player's
level, above, below) and of an enemy (data/Pictures/Minimap, white shapes with a dark outline
that the map tints), and the bomb's sounds (data/Sounds/Mission): the tick while defusing, the
chime of a defused bomb, and the warning of the last ten seconds, beeps that quicken towards the
end. Synthesised with a fixed seed: the same files on every run. Standard library only.

Run from anywhere: python3 tools/make_mission_assets.py [data folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_combat_sounds import RATE, write as write_wav  # noqa: E402
from make_shop_art import supersampled, write_png  # noqa: E402

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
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


def tone(freq, seconds, decay, volume=0.6):
    n = int(seconds * RATE)
    return [volume * math.exp(-i / RATE / decay) * math.sin(2 * math.pi * freq * i / RATE) for i in range(n)]


def mix_into(out, samples, at):
    start = int(at * RATE)
    for i, s in enumerate(samples):
        if start + i < len(out):
            out[start + i] += s


def main():
    pictures = os.path.join(DATA, "Pictures", "Minimap")
    os.makedirs(pictures, exist_ok=True)
    c = SIZE / 2
    write_png(os.path.join(pictures, "Bomb.png"), SIZE, SIZE, icon(bomb(c, c + 4, 20)))
    write_png(os.path.join(pictures, "BombAbove.png"), SIZE, SIZE,
              icon(union(bomb(c - 6, c + 10, 15), triangle(c + 15, c - 4, 11, True))))
    write_png(os.path.join(pictures, "BombBelow.png"), SIZE, SIZE,
              icon(union(bomb(c - 6, c - 2, 15), triangle(c + 15, c + 16, 11, False))))
    write_png(os.path.join(pictures, "Enemy.png"), SIZE, SIZE, icon(triangle(c, c + 14, 22, True)))

    sounds = os.path.join(DATA, "Sounds", "Mission")
    os.makedirs(sounds, exist_ok=True)
    # A short mechanical tick: a click on a high tone.
    tick = [s + 0.3 * math.exp(-i / RATE / 0.002) * (1 if i % 7 < 3 else -1)
            for i, s in enumerate(tone(2400, 0.06, 0.012, 0.45))]
    write_wav(os.path.join(sounds, "DefuseTick.wav"), tick)
    # A rising three-note chime.
    chime = [0.0] * int(1.2 * RATE)
    for k, (freq, at) in enumerate(((660, 0.0), (880, 0.12), (1320, 0.24))):
        mix_into(chime, tone(freq, 0.9, 0.35, 0.32), at)
    write_wav(os.path.join(sounds, "DefuseSuccess.wav"), chime)
    # Ten seconds of beeps, once a second at first and ever faster, ending in a long tone.
    warning = [0.0] * int(10.0 * RATE)
    t, gap = 0.0, 1.0
    while t < 9.6:
        mix_into(warning, tone(1650, 0.09, 0.05, 0.5), t)
        t += gap
        gap = max(0.12, gap * 0.82)
    mix_into(warning, tone(1650, 0.4, 0.3, 0.5), 9.6)
    write_wav(os.path.join(sounds, "BombTimer.wav"), warning)


if __name__ == "__main__":
    main()
