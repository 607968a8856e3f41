#!/usr/bin/env python3
"""Writes the combat sounds (shots, reloads, clicks, pain, hits) as small mono WAV files under
data/Sounds/Combat. Every sound is synthesised from noise and tones with a fixed seed, so the
output is the same on every run. Usage: tools/gen_combat_sounds.py [data folder]"""
import math
import os
import random
import struct
import sys
import wave

RATE = 16000


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def shot(seconds, decay, body_hz, crack, seed, low=0.6):
    rnd = random.Random(seed)
    out, lp = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / decay)
        noise = rnd.uniform(-1, 1)
        lp += (noise - lp) * low  # darker noise for the body of the bang
        thump = math.sin(2 * math.pi * body_hz * t) * math.exp(-t / (decay * 0.6))
        click = noise * math.exp(-t / 0.004) * crack
        out.append(0.8 * env * (0.6 * lp + 0.4 * thump) + click * 0.5)
    return out


def click(seconds, hz, seed):
    rnd = random.Random(seed)
    return [math.exp(-i / RATE / 0.01) * (0.5 * rnd.uniform(-1, 1) + 0.5 * math.sin(2 * math.pi * hz * i / RATE))
            for i in range(int(seconds * RATE))]


def reload(seed):
    out = [0.0] * int(0.9 * RATE)
    for start, hz in ((0.05, 900), (0.45, 1300), (0.7, 700)):
        c = click(0.08, hz, seed + start)
        s = int(start * RATE)
        for i, v in enumerate(c):
            out[s + i] += v * 0.7
    return out


def grunt(seconds, hz, seed):
    rnd = random.Random(seed)
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = math.sin(math.pi * t / seconds) ** 0.5
        f = hz * (1 - 0.3 * t / seconds)
        v = math.sin(2 * math.pi * f * t) + 0.5 * math.sin(4 * math.pi * f * t) + 0.2 * rnd.uniform(-1, 1)
        out.append(0.35 * env * v)
    return out


def ding(seconds, hz):
    return [0.4 * math.exp(-i / RATE / 0.15) * math.sin(2 * math.pi * hz * i / RATE) for i in range(int(seconds * RATE))]


def crash(seconds, seed):
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        lp += (rnd.uniform(-1, 1) - lp) * 0.3
        crackle = rnd.uniform(-1, 1) if rnd.random() < 0.05 else 0
        out.append(math.exp(-t / 0.18) * (0.7 * lp + 0.5 * crackle))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Sounds", "Combat")
    os.makedirs(folder, exist_ok=True)
    sounds = {
        "PistolShot": shot(0.25, 0.05, 180, 1.0, 1),
        "SMGShot": shot(0.18, 0.035, 220, 0.8, 2),
        "ShotgunShot": shot(0.45, 0.11, 90, 1.2, 3, low=0.35),
        "RifleShot": shot(0.3, 0.06, 140, 1.0, 4),
        "SniperShot": shot(0.6, 0.15, 70, 1.4, 5, low=0.3),
        "LMGShot": shot(0.25, 0.05, 120, 0.9, 6, low=0.45),
        "Reload": reload(7),
        "Empty": click(0.06, 1800, 8),
        "Ready": click(0.08, 600, 9),
        "PainLittle": grunt(0.22, 190, 10),
        "PainBig": grunt(0.4, 150, 11),
        "Die": grunt(0.7, 120, 12),
        "Headshot": ding(0.35, 1400),
        "NpcDie": grunt(0.5, 110, 13),
        "CrateBreak": crash(0.5, 14),
        "AppleFall": click(0.1, 300, 15),
        "MineBlast": shot(0.9, 0.25, 50, 1.5, 16, low=0.2),
    }
    for name, samples in sounds.items():
        write(os.path.join(folder, name + ".wav"), samples)


if __name__ == "__main__":
    main()
