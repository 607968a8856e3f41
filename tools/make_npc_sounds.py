#!/usr/bin/env python3
"""Writes the soldiers' sounds as small mono 16-bit WAV files under data/Sounds/NPC: footsteps,
the rifle shot, and voice clips (alert cries, taunts, the friendly soldier's replies). Voices
are a crude formant synthesis (a buzzing source through three vowel resonances, noise for the
consonants); everything uses a fixed seed, so every run writes the same bytes.
Usage: tools/make_npc_sounds.py [data folder]"""
import math
import os
import random
import struct
import sys
import wave

RATE = 16000

# Formants (Hz) of the vowels and voiced sounds used below.
VOWELS = {
    "a": (750, 1200, 2600), "e": (480, 1850, 2550), "i": (300, 2250, 3000), "o": (500, 850, 2500),
    "u": (330, 800, 2300), "er": (500, 1400, 1700), "m": (280, 1000, 2200), "n": (280, 1700, 2600),
    "l": (360, 1100, 2700), "r": (420, 1250, 1600), "w": (300, 650, 2200), "y": (280, 2200, 3000),
}
# Consonant noise: (centre Hz, bandwidth Hz, loudness).
NOISES = {"h": (1500, 2500, 0.25), "s": (5500, 2500, 0.35), "sh": (3000, 1500, 0.35), "f": (4000, 4000, 0.15),
          "t": (4000, 3000, 0.6), "k": (2000, 1500, 0.6), "p": (1000, 1500, 0.5), "g": (1500, 1000, 0.3)}


def write(path, samples):
    peak = max(1e-6, max(abs(s) for s in samples))
    gain = min(1.0, 0.9 / peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))


class Resonator:
    """A two-pole band-pass filter: one formant."""

    def __init__(self):
        self.y1 = self.y2 = 0.0

    def step(self, x, freq, bw):
        r = math.exp(-math.pi * bw / RATE)
        c = 2 * r * math.cos(2 * math.pi * freq / RATE)
        y = (1 - r) * x + c * self.y1 - r * r * self.y2
        self.y2, self.y1 = self.y1, y
        return y


def say(parts, pitch, seed, rate=1.0):
    """parts: list of (sound, seconds[, stress]). Vowels glide into the next one; the pitch
    falls over the phrase like a shout."""
    rnd = random.Random(seed)
    total = sum(p[1] for p in parts) / rate
    res = [Resonator(), Resonator(), Resonator()]
    noise_res = Resonator()
    out, phase, t0 = [], 0.0, 0.0
    for idx, part in enumerate(parts):
        sound, secs = part[0], part[1] / rate
        stress = part[2] if len(part) > 2 else 1.0
        nxt = parts[idx + 1][0] if idx + 1 < len(parts) else None
        n = int(secs * RATE)
        for i in range(n):
            u = i / max(1, n - 1)
            t = t0 + i / RATE
            f0 = pitch * (1.15 - 0.35 * t / total) * (1 + 0.01 * math.sin(2 * math.pi * 5 * t)) * (0.95 + 0.1 * stress)
            phase = (phase + f0 / RATE) % 1.0
            env = min(1.0, i / (0.012 * RATE), (n - i) / (0.012 * RATE))
            if sound in VOWELS:
                f = VOWELS[sound]
                if nxt in VOWELS and u > 0.6:  # glide
                    g = VOWELS[nxt]
                    k = (u - 0.6) / 0.4
                    f = tuple(a + (b - a) * k for a, b in zip(f, g))
                src = (2 * phase - 1) + 0.05 * rnd.uniform(-1, 1)
                v = sum(r.step(src, fr, bw) * amp for r, fr, bw, amp in zip(res, f, (90, 110, 170), (1.0, 0.6, 0.25)))
                loud = 0.5 if sound in ("m", "n", "l", "r", "w", "y") else 1.0
                out.append(v * env * stress * loud * 1.6)
            elif sound in NOISES:
                c, bw, loud = NOISES[sound]
                burst = math.exp(-u * 6) if sound in ("t", "k", "p", "g") else 1.0
                out.append(noise_res.step(rnd.uniform(-1, 1), c, bw) * env * loud * burst * 3)
            else:  # silence
                out.append(0.0)
        t0 += secs
    return out


def footstep(seed, tone):
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(0.14 * RATE)):
        t = i / RATE
        lp += (rnd.uniform(-1, 1) - lp) * 0.25
        thud = math.sin(2 * math.pi * tone * t) * math.exp(-t / 0.025)
        grit = rnd.uniform(-1, 1) * math.exp(-t / 0.012) * 0.3
        out.append(0.5 * math.exp(-t / 0.05) * lp + 0.5 * thud + grit)
    return out


def rifle(seed):
    rnd = random.Random(seed)
    out, lp, lp2 = [], 0.0, 0.0
    for i in range(int(0.35 * RATE)):
        t = i / RATE
        n = rnd.uniform(-1, 1)
        lp += (n - lp) * 0.5
        lp2 += (lp - lp2) * 0.15  # the rumble of the report
        crack = n * math.exp(-t / 0.003)
        boom = math.sin(2 * math.pi * 95 * t) * math.exp(-t / 0.04)
        out.append(0.7 * math.exp(-t / 0.07) * lp + 0.6 * math.exp(-t / 0.15) * lp2 + 0.5 * crack + 0.4 * boom)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Sounds", "NPC")
    os.makedirs(folder, exist_ok=True)
    low, high = 115, 140  # two soldiers' voices
    sounds = {
        "Step1": footstep(1, 70),
        "Step2": footstep(2, 82),
        "Step3": footstep(3, 64),
        "RifleShot": rifle(4),
        # Alert cries: "Hey!", "Over there!"
        "Alert1": say([("h", 0.07), ("e", 0.16, 1.3), ("y", 0.12)], high, 5),
        "Alert2": say([("o", 0.12, 1.2), ("w", 0.04), ("er", 0.12), ("", 0.03), ("e", 0.12, 1.3), ("r", 0.1)], low, 6),
        # Taunts: "Come on!", "Got you!", "Move!"
        "Taunt1": say([("k", 0.05), ("a", 0.13), ("m", 0.08), ("", 0.02), ("o", 0.16, 1.3), ("n", 0.1)], low, 7),
        "Taunt2": say([("g", 0.04), ("o", 0.14, 1.2), ("t", 0.05), ("y", 0.05), ("u", 0.18)], high, 8),
        "Taunt3": say([("m", 0.08), ("u", 0.2, 1.3), ("f", 0.1)], low, 9),
        # The friendly soldier's replies: "Right behind you" / "With you", "I'll stay" / "Holding",
        # "Moving!" / "On it"
        "Follow": say([("r", 0.06), ("a", 0.1), ("i", 0.08), ("t", 0.04), ("", 0.03), ("i", 0.08),
                       ("h", 0.04), ("a", 0.1), ("i", 0.06), ("n", 0.06), ("y", 0.04), ("u", 0.14)], high, 10),
        "Stay": say([("a", 0.1), ("i", 0.06), ("l", 0.06), ("", 0.03), ("s", 0.08), ("t", 0.03), ("e", 0.16, 1.2),
                     ("y", 0.08)], high, 11),
        "MoveTo": say([("m", 0.07), ("u", 0.14, 1.3), ("f", 0.05), ("i", 0.08), ("n", 0.08)], high, 12),
        "Follow2": say([("w", 0.06), ("i", 0.1), ("", 0.03), ("y", 0.04), ("u", 0.2, 1.2)], low, 13),
        "Stay2": say([("h", 0.06), ("o", 0.14, 1.2), ("l", 0.08), ("i", 0.08), ("n", 0.1)], low, 14),
        "MoveTo2": say([("o", 0.12, 1.2), ("n", 0.08), ("i", 0.08), ("t", 0.05)], low, 15),
    }
    for name, samples in sounds.items():
        write(os.path.join(folder, name + ".wav"), samples)


if __name__ == "__main__":
    main()
