#!/usr/bin/env python3
"""Writes the combat sounds as mono 16-bit WAV files under data/Sounds/Combat: for each weapon
(Pistol, SMG, Rifle, Shotgun, Sniper, LMG) its shot, reload, dry click (Empty) and draw (Ready);
the player's pain and death cries and the soldier's death cry; the headshot ping; the crate
breaking, the apple falling and the mine's blast.

A shot is a bright crack, a dark blast with a falling thump, softened at its peak, then the
town's walls answering (a few late, darker echoes and a short rumble). Reloads are built from
the parts of a weapon: metal clacks (damped partials), sliding (filtered friction noise) and
small clicks, timed to each weapon's reload time. Voices come from the formant voice in
sound_synth. Fixed seeds: every run writes the same bytes. Usage: tools/make_combat_sounds.py [data folder]"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_explosion_sounds import explosion  # noqa: E402
from sound_synth import (RATE, bandpass, count, echoes, highpass, lowpass, mix_into, modes, noise,  # noqa: E402
                         partial, saturate, say, shaped, silence, write_wav)


# ------------------------------------------------------------------ shots

def shot(seed, crack, crack_hz, body_hz, body_decay, blast_hz, tail, taps, drive=1.4, mech=None):
    """crack: loudness of the supersonic/muzzle crack; body_hz, body_decay: the thump;
    blast_hz: the cut-off of the blast noise; tail: seconds of rumble after it; taps: echoes;
    mech: (seconds, pitch) of the action cycling after the shot, or None."""
    rnd = random.Random(seed)
    length = 0.12 + tail
    n = count(length)
    cr = shaped(highpass(noise(0.03, rnd.random()), crack_hz), 0.0002, 0.0025)
    blast_src = noise(length, rnd.random())
    blast = []
    lp1 = lp2 = 0.0
    for i, x in enumerate(blast_src):
        t = i / RATE
        k = min(0.95, (blast_hz * (0.25 + 0.75 * math.exp(-t / 0.03))) / RATE * 2 * math.pi)
        lp1 += (x - lp1) * k
        lp2 += (lp1 - lp2) * k
        blast.append(lp2 * min(1.0, i / (0.0006 * RATE)) * math.exp(-t / body_decay))
    thump = partial(body_hz, length, body_decay * 0.9, 1.0, attack=0.0008, sweep=2.0, sweep_time=0.012)
    out = [0.0] * n
    mix_into(out, blast, 0, 2.2)
    mix_into(out, thump, 0, 0.8)
    mix_into(out, cr, 0, crack)
    out = saturate(out, drive)
    rumble = shaped(lowpass(noise(tail, rnd.random()), 420), 0.02, tail * 0.3)
    mix_into(out, rumble, 0.03, 0.18)
    out = echoes(out, taps)
    if mech:
        at, pitch = mech
        mix_into(out, clack(rnd.random(), pitch, 0.012), at, 0.12)
    return out[:n + count(max(d for d, _ in taps))]


# ------------------------------------------------------------------ the parts of a reload

def clack(seed, pitch=1.0, decay=0.02, heavy=0.0):
    """Metal on metal: a short noise tick and a few inharmonic partials; `heavy` adds a body."""
    rnd = random.Random(seed)
    out = modes(1400 * pitch, (1.0, 1.83, 2.9, 4.2, 5.7), 0.14, decay, rnd.random())
    mix_into(out, shaped(highpass(noise(0.01, rnd.random()), 3000), 0.0002, 0.0015), 0, 0.8)
    if heavy:
        mix_into(out, partial(180 * pitch, 0.1, 0.025, heavy, attack=0.0008, sweep=0.8), 0)
    return out


def slide(seconds, seed, hz=2600, q=1.4, loud=0.5):
    """Friction of a part sliding along another: band-passed noise that swells and fades, with
    the roughness of the surfaces in it."""
    rnd = random.Random(seed)
    src = bandpass(noise(seconds, rnd.random()), hz, q)
    n = len(src)
    grain, g = [], 0.0
    for i in range(n):
        g += (rnd.uniform(0.2, 1.0) - g) * 0.02
        u = i / max(1, n - 1)
        grain.append(math.sin(math.pi * u) ** 0.7 * g)
    return [s * e * loud * 3 for s, e in zip(src, grain)]


def rattle(seconds, seed, count_=14, pitch=1.6):
    """A belt of rounds or a loose part: many small ticks at uneven spacing."""
    rnd = random.Random(seed)
    out = silence(seconds + 0.1)
    for _ in range(count_):
        mix_into(out, clack(rnd.random(), pitch * rnd.uniform(0.85, 1.2), 0.006), rnd.uniform(0, seconds),
                 rnd.uniform(0.15, 0.35))
    return out


def swish(seconds, seed, loud=0.35):
    """Cloth and air as the weapon is brought up."""
    src = lowpass(highpass(noise(seconds, seed), 300), 1600)
    n = len(src)
    return [s * math.sin(math.pi * i / max(1, n - 1)) ** 2 * loud for i, s in enumerate(src)]


def sequence(events, seconds):
    """events: (at seconds, samples, gain)."""
    out = silence(seconds)
    for at, samples, gain in events:
        mix_into(out, samples, at, gain)
    return out


def reload_pistol(seed):
    r = random.Random(seed).random
    return sequence([
        (0.06, clack(r(), 1.3, 0.012), 0.5),                   # magazine catch
        (0.12, slide(0.16, r(), 3000), 0.6),                     # magazine out
        (0.55, slide(0.12, r(), 2600), 0.7),                     # new magazine in ...
        (0.68, clack(r(), 0.9, 0.02, 0.5), 1.0),                 # ... seated
        (1.02, slide(0.06, r(), 3400, loud=0.4), 0.6),           # slide pulled
        (1.09, clack(r(), 1.1, 0.025, 0.4), 1.0),                # slide released
    ], 1.3)


def reload_smg(seed):
    r = random.Random(seed).random
    return sequence([
        (0.08, clack(r(), 1.2, 0.012), 0.5),
        (0.14, slide(0.2, r(), 2800), 0.6),
        (0.72, slide(0.16, r(), 2500), 0.7),
        (0.9, clack(r(), 0.85, 0.022, 0.5), 1.0),
        (1.25, clack(r(), 1.4, 0.01), 0.5),                      # charging handle back
        (1.28, slide(0.1, r(), 3200, loud=0.4), 0.6),
        (1.45, clack(r(), 1.0, 0.03, 0.5), 1.0),                 # bolt home
    ], 1.7)


def reload_rifle(seed):
    r = random.Random(seed).random
    return sequence([
        (0.1, clack(r(), 1.15, 0.014), 0.55),
        (0.16, slide(0.26, r(), 2400), 0.65),
        (0.95, slide(0.18, r(), 2200), 0.7),
        (1.14, clack(r(), 0.8, 0.025, 0.6), 1.0),
        (1.24, clack(r(), 1.0, 0.012), 0.35),                    # a tap to be sure
        (1.6, clack(r(), 1.3, 0.012), 0.5),                      # bolt pulled
        (1.63, slide(0.14, r(), 3000, loud=0.45), 0.6),
        (1.84, clack(r(), 0.95, 0.035, 0.7), 1.0),               # bolt slams home
    ], 2.1)


def reload_shotgun(seed):
    r = random.Random(seed).random
    events = []
    for k, at in enumerate((0.22, 0.62, 1.02, 1.42)):  # shells pushed into the tube
        events.append((at, slide(0.07, r(), 1800, loud=0.35), 0.6))
        events.append((at + 0.07, clack(r(), 0.6, 0.018, 0.4), 0.8))
    events += [
        (1.92, slide(0.12, r(), 1500, loud=0.55), 0.8),           # pump back ...
        (2.04, clack(r(), 0.7, 0.03, 0.8), 1.0),
        (2.2, slide(0.08, r(), 1700, loud=0.5), 0.7),            # ... and forward
        (2.28, clack(r(), 0.75, 0.035, 0.9), 1.0),
    ]
    return sequence(events, 2.5)


def reload_sniper(seed):
    r = random.Random(seed).random
    return sequence([
        (0.12, clack(r(), 1.2, 0.012), 0.55),                    # bolt up
        (0.3, slide(0.16, r(), 2600), 0.6),                      # bolt back
        (0.46, clack(r(), 0.9, 0.025, 0.5), 0.9),
        (0.78, clack(r(), 1.25, 0.012), 0.5),                    # magazine out
        (0.82, slide(0.2, r(), 2300), 0.6),
        (1.45, slide(0.16, r(), 2100), 0.7),
        (1.62, clack(r(), 0.8, 0.028, 0.6), 1.0),                # magazine in
        (2.1, slide(0.16, r(), 2800), 0.6),                      # bolt forward
        (2.27, clack(r(), 0.9, 0.03, 0.6), 1.0),
        (2.45, clack(r(), 1.1, 0.015, 0.3), 0.8),                # bolt down
    ], 2.9)


def reload_lmg(seed):
    r = random.Random(seed).random
    return sequence([
        (0.15, clack(r(), 1.2, 0.014), 0.5),                     # charging handle back
        (0.2, slide(0.14, r(), 2600, loud=0.45), 0.6),
        (0.55, clack(r(), 0.7, 0.04, 0.7), 0.9),                 # feed cover up
        (0.9, rattle(0.45, r(), 12), 1.0),                       # old belt out
        (1.55, clack(r(), 0.6, 0.03, 0.8), 0.9),                 # box off
        (2.3, clack(r(), 0.55, 0.035, 0.9), 1.0),                # new box on
        (2.6, rattle(0.4, r(), 12), 1.0),                        # belt laid in
        (3.25, clack(r(), 0.6, 0.045, 1.0), 1.0),                # cover slammed shut
        (3.7, slide(0.12, r(), 2800, loud=0.45), 0.6),           # charge
        (3.85, clack(r(), 0.9, 0.035, 0.7), 1.0),
    ], 4.2)


def empty(seed, pitch):
    """A dry trigger: the sear's click and, a moment later, the hammer falling on nothing."""
    r = random.Random(seed).random
    return sequence([(0.0, clack(r(), pitch * 1.3, 0.008), 0.6), (0.018, clack(r(), pitch, 0.014, 0.2), 1.0)], 0.12)


def ready(seed, pitch, action):
    """The weapon brought up: a swish, then its action worked (`action` clacks)."""
    r = random.Random(seed).random
    events = [(0.0, swish(0.22, r()), 1.0)]
    at = 0.16
    for k in range(action):
        events.append((at, slide(0.06, r(), 2600 / pitch, loud=0.35), 0.5))
        events.append((at + 0.06, clack(r(), pitch * (1.1 if k == 0 else 0.9), 0.02, 0.4), 0.9))
        at += 0.14
    return sequence(events, at + 0.12)


# ------------------------------------------------------------------ voices and props

def pain_little(seed):
    """A short grunt: "uh!"."""
    return say([("h", 0.03), ("uh", 0.15, 1.2), ("", 0.02)], 150, seed,
               contour=lambda u: 1.1 + 0.15 * math.sin(math.pi * min(1, u * 1.6)) - 0.35 * u, breath=0.15, creak=0.3)


def pain_big(seed):
    """A hurt cry: "agh!"."""
    return say([("h", 0.04), ("a", 0.26, 1.3), ("g", 0.04), ("uh", 0.12, 0.7)], 165, seed,
               contour=lambda u: 1.05 + 0.3 * math.sin(math.pi * min(1, u * 2.2)) - 0.4 * u, breath=0.2, creak=0.45)


def death_cry(seed, pitch, length):
    """A long falling cry that dies away: "aaagh... uhh"."""
    return say([("h", 0.05), ("a", length * 0.55, 1.4), ("ah", length * 0.25, 1.0), ("uh", length * 0.2, 0.5)],
               pitch, seed,
               contour=lambda u: 1.25 - 0.55 * u - 0.1 * math.sin(math.pi * u), breath=0.25, creak=0.5)


def headshot(seed):
    """A hard, bright ping off the helmet over the dull hit."""
    rnd = random.Random(seed)
    out = modes(2300, (1.0, 2.17, 3.4, 4.9), 0.5, 0.12, rnd.random())
    mix_into(out, partial(140, 0.12, 0.03, 0.8, attack=0.001, sweep=1.0), 0)
    mix_into(out, shaped(highpass(noise(0.02, rnd.random()), 2000), 0.0002, 0.003), 0, 0.6)
    return out


def crate_break(seed):
    """Boards cracking and splinters falling."""
    rnd = random.Random(seed)
    out = silence(0.7)
    for k in range(5):
        at = 0.0 if k == 0 else rnd.uniform(0.01, 0.12)
        mix_into(out, modes(rnd.uniform(160, 260), (1.0, 2.4, 5.1, 8.7), 0.25, 0.05, rnd.random()), at,
                 1.0 if k == 0 else 0.5)
    crackle = silence(0.6)
    for _ in range(70):
        at = int(abs(rnd.gauss(0, 0.12)) * RATE)
        amp = rnd.uniform(0.2, 0.8)
        for i in range(60):
            if at + i < len(crackle):
                crackle[at + i] += amp * rnd.uniform(-1, 1) * math.exp(-i / 9)
    mix_into(out, bandpass(crackle, 2600, 0.6), 0, 0.9)
    for at in (0.28, 0.41, 0.52):  # pieces landing
        mix_into(out, modes(rnd.uniform(300, 420), (1.0, 2.3, 4.6), 0.12, 0.03, rnd.random()), at, 0.3)
    return out


def apple_fall(seed):
    """A soft thud on the ground and a small bounce."""
    rnd = random.Random(seed)
    out = partial(120, 0.15, 0.03, 1.0, attack=0.002, sweep=0.5)
    mix_into(out, shaped(lowpass(noise(0.05, rnd.random()), 1200), 0.001, 0.01), 0, 0.5)
    mix_into(out, partial(150, 0.1, 0.02, 0.35, attack=0.002, sweep=0.4), 0.16)
    return out


WEAPONS = {
    # name: (shot, reload, empty pitch, ready (pitch, actions), level). The automatic weapons
    # are quieter and shorter: a burst stacks many shots at once.
    "Pistol": (lambda: shot(1, 0.8, 2500, 190, 0.035, 3200, 0.35, ((0.09, 0.26), (0.17, 0.15), (0.29, 0.07))),
               reload_pistol, 1.2, (1.2, 1), 0.75),
    "SMG": (lambda: shot(2, 0.6, 2800, 210, 0.026, 3000, 0.25, ((0.08, 0.2), (0.15, 0.1)), drive=1.4,
                         mech=(0.035, 1.4)),
            reload_smg, 1.3, (1.3, 1), 0.6),
    "Rifle": (lambda: shot(3, 1.0, 2200, 140, 0.04, 3600, 0.35, ((0.1, 0.25), (0.19, 0.15), (0.33, 0.07)),
                           drive=1.4, mech=(0.045, 1.2)),
              reload_rifle, 1.1, (1.0, 1), 0.7),
    "Shotgun": (lambda: shot(4, 0.7, 1800, 85, 0.075, 2200, 0.55, ((0.12, 0.3), (0.22, 0.18), (0.38, 0.1)), drive=1.8),
                reload_shotgun, 0.8, (0.7, 2), 0.9),
    "Sniper": (lambda: shot(5, 1.4, 3000, 70, 0.065, 3000, 0.8, ((0.14, 0.32), (0.27, 0.22), (0.45, 0.13), (0.7, 0.06)),
                            drive=1.7),
               reload_sniper, 1.0, (0.9, 2), 0.92),
    "LMG": (lambda: shot(6, 0.9, 2000, 115, 0.045, 3000, 0.35, ((0.1, 0.25), (0.2, 0.15), (0.34, 0.07)),
                         drive=1.5, mech=(0.04, 0.9)),
            reload_lmg, 0.9, (0.8, 1), 0.72),
}


def sounds():
    out = {}
    for k, (name, (fire, reload, empty_pitch, (ready_pitch, actions), level)) in enumerate(WEAPONS.items()):
        out[name + "Shot"] = (fire(), level)
        out[name + "Reload"] = (reload(20 + k), 0.8)
        out[name + "Empty"] = (empty(40 + k, empty_pitch), 0.7)
        out[name + "Ready"] = (ready(60 + k, ready_pitch, actions), 0.75)
    out.update({
        "PainLittle": (pain_little(10), 0.85),
        "PainBig": (pain_big(11), 0.9),
        "Die": (death_cry(12, 150, 0.9), 0.9),
        "NpcDie": (death_cry(13, 118, 0.75), 0.9),
        "Headshot": (headshot(14), 0.7),
        "CrateBreak": (crate_break(15), 0.85),
        "AppleFall": (apple_fall(16), 0.6),
        "MineBlast": (explosion(RATE, 1.2, 0.28, 55, 17, debris=0.6), 0.95),
    })
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Sounds", "Combat")
    os.makedirs(folder, exist_ok=True)
    for name, (samples, level) in sounds().items():
        write_wav(os.path.join(folder, name + ".wav"), samples, peak=level)


if __name__ == "__main__":
    main()
