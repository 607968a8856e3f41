#!/usr/bin/env python3
"""Writes the explosion sounds of the explosive props and the bomb as small mono 16-bit WAV
files under data/Sounds/Explosives. Synthesised from low-passed noise and a falling thump with
a fixed seed, so every run writes the same bytes. Usage: tools/make_explosion_sounds.py [data folder]"""
import math
import os
import random
import struct
import sys
import wave


def write(path, rate, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def explosion(rate, seconds, decay, thump_hz, seed):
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
        crack = noise * math.exp(-t / 0.015)
        out.append(env * (2.4 * lp2 + 0.45 * thump) + 0.35 * crack)
    peak = max(abs(s) for s in out) or 1.0
    return [0.9 * s / peak for s in out]


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(data, "Sounds", "Explosives")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "Explosion.wav"), 16000, explosion(16000, 1.3, 0.35, 48, 11))
    write(os.path.join(folder, "BombExplosion.wav"), 11025, explosion(11025, 2.2, 0.6, 36, 23))


if __name__ == "__main__":
    main()
