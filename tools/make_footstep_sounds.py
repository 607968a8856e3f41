#!/usr/bin/env python3
"""Writes the player's footsteps, four of each surface, as mono 16-bit WAV files under
data/Sounds/Footsteps: Asphalt, Pavement, Grass, Wood and Metal (1..4). A step is a heel strike
and a softer toe a moment later, each shaped for its ground: grit on asphalt, a hard tock on
stone, a swish and crackle of blades on grass, a hollow knock on boards, a ringing clang on a
metal deck. Fixed seeds: every run writes the same bytes. Usage: tools/make_footstep_sounds.py [data folder]"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_synth import (RATE, bandpass, count, highpass, lowpass, mix_into, modes, noise, partial,  # noqa: E402
                         shaped, write_wav)

SURFACES = ("Asphalt", "Pavement", "Grass", "Wood", "Metal")
# Each surface's peak level: soft ground is heard quieter than boards or a metal deck.
LEVEL = {"Asphalt": 0.8, "Pavement": 0.8, "Grass": 0.6, "Wood": 0.85, "Metal": 0.8}


def grit(seconds, seed, centre, q, attack, decay):
    return shaped(bandpass(noise(seconds, seed), centre, q), attack, decay)


def thud(hz, decay, amp):
    return partial(hz, 0.12, decay, amp, attack=0.002, sweep=0.6, sweep_time=0.012)


def strike(surface, rnd, weight):
    """One contact of the foot (heel or toe); weight 1 is the heel."""
    k = rnd.uniform(0.92, 1.08)  # every step a little different
    s = rnd.randrange(1 << 30)
    out = []
    if surface == "Asphalt":
        mix_into(out, thud(95 * k, 0.02, 0.9 * weight))
        mix_into(out, grit(0.1, s, 2600 * k, 0.7, 0.0008, 0.016), 0, 0.9 * weight)
        mix_into(out, grit(0.12, s + 1, 5200 * k, 1.2, 0.004, 0.03), 0.004, 0.25 * weight)  # the scuff
    elif surface == "Pavement":
        mix_into(out, thud(110 * k, 0.016, 0.8 * weight))
        mix_into(out, modes(950 * k, (1.0, 1.7, 2.9), 0.06, 0.009, s, 0.5 * weight))  # the tock of a slab
        mix_into(out, grit(0.08, s + 1, 3400 * k, 0.9, 0.0005, 0.01), 0, 0.7 * weight)
    elif surface == "Grass":
        mix_into(out, thud(70 * k, 0.03, 0.45 * weight))
        swish = shaped(lowpass(highpass(noise(0.2, s), 500), 2400 * k), 0.018, 0.05)
        mix_into(out, swish, 0, 0.8 * weight)
        crackle = [0.0] * count(0.2)
        for _ in range(int(40 * weight)):  # blades and twigs giving way
            at = int(abs(rnd.gauss(0, 0.045)) * RATE)
            amp = rnd.uniform(0.2, 0.7)
            for i in range(40):
                if at + i < len(crackle):
                    crackle[at + i] += amp * rnd.uniform(-1, 1) * math.exp(-i / 6)
        mix_into(out, highpass(crackle, 2500), 0, 0.55 * weight)
    elif surface == "Wood":
        mix_into(out, modes(150 * k, (1.0, 2.45, 5.3, 9.1), 0.18, 0.045, s, 1.0 * weight))  # the hollow board
        mix_into(out, thud(85 * k, 0.025, 0.5 * weight))
        mix_into(out, grit(0.05, s + 1, 2200 * k, 1.0, 0.0005, 0.006), 0, 0.45 * weight)
    elif surface == "Metal":
        mix_into(out, thud(100 * k, 0.02, 0.7 * weight))
        mix_into(out, modes(420 * k, (1.0, 2.63, 5.4, 8.9, 12.6), 0.3, 0.09, s, 0.55 * weight))  # the plate rings
        mix_into(out, grit(0.06, s + 1, 3800 * k, 1.0, 0.0004, 0.007), 0, 0.6 * weight)
    else:
        raise ValueError(surface)
    return out


def footstep(surface, seed):
    """A heel strike and, 45 to 75 ms later, the toe: one step on `surface`."""
    rnd = random.Random(seed)
    out = strike(surface, rnd, 1.0)
    mix_into(out, strike(surface, rnd, rnd.uniform(0.4, 0.55)), rnd.uniform(0.045, 0.075))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Sounds", "Footsteps")
    os.makedirs(folder, exist_ok=True)
    for n, surface in enumerate(SURFACES):
        for k in range(4):
            samples = footstep(surface, 100 * n + k)
            write_wav(os.path.join(folder, "%s%d.wav" % (surface, k + 1)), samples, peak=LEVEL[surface])


if __name__ == "__main__":
    main()
