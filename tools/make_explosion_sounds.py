#!/usr/bin/env python3
"""Writes the explosion sounds of the explosive props and the bomb as mono 16-bit WAV files
under data/Sounds/Explosives. A blast is a sharp crack, low-passed noise whose cut-off closes
as it dies away and a falling thump, rounded off at its peak; then debris pattering down and
the town's walls echoing the rumble. Fixed seeds: every run writes the same bytes.
Usage: tools/make_explosion_sounds.py [data folder]"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_synth import RATE, bandpass, echoes, mix_into, saturate, write_wav  # noqa: E402


def explosion(rate, seconds, decay, thump_hz, seed, debris=1.0):
    rnd = random.Random(seed)
    out, lp1, lp2 = [], 0.0, 0.0
    for i in range(int(seconds * rate)):
        t = i / rate
        noise = rnd.uniform(-1, 1)
        # Two one-pole low-passes: a dark rumble; the cut-off closes as the blast dies away.
        k = 0.35 * math.exp(-t / (decay * 1.5)) + 0.04
        lp1 += (noise - lp1) * k
        lp2 += (lp1 - lp2) * k
        attack = min(1.0, t / 0.004)
        env = attack * math.exp(-t / decay)
        hz = thump_hz * (1.0 + 2.0 * math.exp(-t / 0.05))  # pitch drops after the crack
        thump = math.sin(2 * math.pi * hz * t) * math.exp(-t / (decay * 0.5))
        crack = noise * math.exp(-t / 0.015) * min(1.0, t / 0.0005)
        out.append(env * (2.4 * lp2 + 0.45 * thump) + 0.35 * crack)
    out = saturate(out, 1.5)
    if debris:  # bits of stone and metal coming down
        patter = [0.0] * len(out)
        for _ in range(int(60 * debris)):
            at = int(rate * (0.15 + abs(rnd.gauss(0, seconds * 0.25))))
            amp = rnd.uniform(0.1, 0.5) * debris
            for j in range(90):
                if at + j < len(patter):
                    patter[at + j] += amp * rnd.uniform(-1, 1) * math.exp(-j / 12)
        mix_into(out, bandpass(patter, 2200, 0.7), 0, 0.25, rate)
    return echoes(out, ((0.16, 0.3), (0.31, 0.18), (0.5, 0.1)), cutoff=700)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(data, "Sounds", "Explosives")
    os.makedirs(folder, exist_ok=True)
    write_wav(os.path.join(folder, "Explosion.wav"), explosion(RATE, 1.5, 0.35, 48, 11), peak=0.9)
    write_wav(os.path.join(folder, "BombExplosion.wav"), explosion(RATE, 2.4, 0.6, 36, 23, debris=1.4), peak=0.95)


if __name__ == "__main__":
    main()
