#!/usr/bin/env python3
"""Writes the bomb's mission sounds as mono 16-bit WAV files under data/Sounds/Mission: the
tick heard at the bomb while defusing (DefuseTick), the chime when it is defused
(DefuseSuccess) and the countdown warning (BombTimer: ten seconds of beeps, once a second at
first and ever faster, ending in a long tone as the count reaches zero). Fixed seeds: every
run writes the same bytes. Usage: tools/make_mission_sounds.py [data folder]"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_synth import RATE, TWO_PI, count, highpass, mix_into, modes, noise, shaped, silence, tail, write_wav  # noqa: E402


def beep(freq, seconds, volume=1.0, attack=0.003, release=0.02):
    """An electronic beep: a square-ish tone (odd harmonics, rounded) with soft edges."""
    n = count(seconds)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(TWO_PI * freq * k * t) / k for k in (1, 3, 5)) * 0.8
        env = min(1.0, i / a, (n - 1 - i) / r)
        out.append(volume * v * max(0.0, env))
    return out


def bell(freq, seconds, decay, volume=1.0):
    """A clear chime: a fundamental, its octave and a soft bright partial, gently struck."""
    n = count(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        v = (math.sin(TWO_PI * freq * t) + 0.35 * math.sin(TWO_PI * 2 * freq * t) * math.exp(-t / (decay * 0.5))
             + 0.12 * math.sin(TWO_PI * 3.01 * freq * t) * math.exp(-t / (decay * 0.25)))
        out.append(volume * v * min(1.0, i / (0.004 * RATE)) * math.exp(-t / decay) * tail(i, n))
    return out


def defuse_tick():
    """A crisp tick: a small mechanical click over a short high blip."""
    out = beep(3200, 0.035, 0.5, 0.001, 0.02)
    mix_into(out, modes(2400, (1.0, 1.9, 3.1), 0.05, 0.006, 3), 0, 0.8)
    mix_into(out, shaped(highpass(noise(0.006, 4), 3000), 0.0002, 0.0012), 0, 0.5)
    return out


def defuse_success():
    """A rising major arpeggio of chimes settling on a held chord."""
    out = silence(1.6)
    for freq, at in ((523.25, 0.0), (659.25, 0.1), (783.99, 0.2), (1046.5, 0.3)):
        mix_into(out, bell(freq, 1.3, 0.45, 0.35), at)
    for freq in (523.25, 659.25, 783.99):
        mix_into(out, bell(freq, 1.2, 0.6, 0.15), 0.3)
    return out


def bomb_timer():
    out = silence(10.0)
    t, gap = 0.0, 1.0
    while t < 9.6:
        mix_into(out, beep(1650, 0.09, 0.5), t)
        t += gap
        gap = max(0.12, gap * 0.82)
    mix_into(out, beep(1650, 0.4, 0.5, release=0.12), 9.6)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Sounds", "Mission")
    os.makedirs(folder, exist_ok=True)
    write_wav(os.path.join(folder, "DefuseTick.wav"), defuse_tick(), peak=0.7)
    write_wav(os.path.join(folder, "DefuseSuccess.wav"), defuse_success(), peak=0.8)
    write_wav(os.path.join(folder, "BombTimer.wav"), bomb_timer(), peak=0.45)


if __name__ == "__main__":
    main()
