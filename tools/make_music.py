#!/usr/bin/env python3
"""Writes the background music and the interface click as mono WAV files: a calm menu loop
(data/Sounds/Music/MenuLoop.wav), a driving mission loop (data/Sounds/Music/MissionLoop.wav) and
the button click (data/Sounds/UI/Click.wav). Everything is synthesised from tones and noise with
fixed seeds, so the output is the same on every run. Each loop is rendered on a circular buffer:
the tails of its last notes ring on into its first bar, so it repeats without a seam.
Usage: tools/make_music.py [data folder]"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_synth import RATE, TWO_PI, write_wav  # noqa: E402


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


class Loop:
    """A circular mix buffer of a whole number of bars."""

    def __init__(self, bpm, bars, beats_per_bar=4):
        self.beat = 60.0 / bpm
        self.n = int(round(bars * beats_per_bar * self.beat * RATE))
        self.buf = [0.0] * self.n

    def at(self, beats):
        return int(round(beats * self.beat * RATE))

    def add(self, start_beats, samples, gain=1.0, echoes=()):
        """Mixes `samples` in from `start_beats`; each echo is (delay in beats, gain)."""
        for delay, g in ((0, 1.0),) + tuple(echoes):
            s0 = self.at(start_beats + delay)
            gg = gain * g
            for i, v in enumerate(samples):
                self.buf[(s0 + i) % self.n] += v * gg


def envelope(i, n, attack, release):
    a = int(attack * RATE)
    r = int(release * RATE)
    if i < a:
        return i / max(1, a)
    if i > n - r:
        return max(0.0, (n - i) / max(1, r))
    return 1.0


def pluck(freq, seconds, bright=4, decay=0.5):
    """A plucked note: harmonics that fade, the high ones first."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for k in range(1, bright + 1):
        w = TWO_PI * freq * k / RATE
        d = decay / k ** 0.8
        amp = 1.0 / k
        for i in range(n):
            out[i] += amp * math.sin(w * i) * math.exp(-i / RATE / d)
    a = int(0.004 * RATE)
    for i in range(min(a, n)):
        out[i] *= i / a
    return out


def pad(freqs, seconds, attack=0.6, release=0.8, harmonics=5, detune=0.004):
    """A soft sustained chord: two slightly detuned, gently filtered saws per note."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for f in freqs:
        for det in (1 - detune, 1 + detune):
            for k in range(1, harmonics + 1):
                w = TWO_PI * f * det * k / RATE
                amp = 1.0 / (k * k ** 0.6)
                ph = k * 0.7 + det
                for i in range(n):
                    out[i] += amp * math.sin(w * i + ph)
    for i in range(n):
        out[i] *= envelope(i, n, attack, release) / len(freqs)
    return out


def bass(freq, seconds, grit=0.25, decay=0.6):
    n = int(seconds * RATE)
    w = TWO_PI * freq / RATE
    out = []
    for i in range(n):
        t = i / RATE
        v = math.sin(w * i) + 0.35 * math.sin(2 * w * i) + 0.12 * math.sin(3 * w * i)
        v = math.tanh(v * (1 + grit * 3)) * (0.55 + 0.45 * math.exp(-t / decay))
        out.append(v * envelope(i, n, 0.005, 0.04))
    return out


def onset(i, seconds=0.0008):
    """A rise over the first moment of a struck sound, so that no hit starts with a click."""
    return min(1.0, i / (seconds * RATE))


def kick(seconds=0.35, punch=1.0):
    out, phase = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = 45 + 110 * math.exp(-t / 0.03)
        phase += TWO_PI * f / RATE
        out.append(punch * math.sin(phase) * math.exp(-t / 0.12))
    return out


def hat(seed, seconds=0.05, decay=0.012):
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(seconds * RATE)):
        x = rnd.uniform(-1, 1)
        lp += (x - lp) * 0.5
        out.append((x - lp) * math.exp(-i / RATE / decay) * onset(i))
    return out


def snare(seed, seconds=0.22):
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        lp += (rnd.uniform(-1, 1) - lp) * 0.6
        tone = math.sin(TWO_PI * 185 * t) * math.exp(-t / 0.05)
        out.append((0.7 * lp * math.exp(-t / 0.09) + 0.5 * tone) * onset(i))
    return out


def tom(freq, seconds=0.3):
    out, phase = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        phase += TWO_PI * freq * (1 + 0.5 * math.exp(-t / 0.04)) / RATE
        out.append(math.sin(phase) * math.exp(-t / 0.14))
    return out


def smooth(samples, amount):
    """One-pole low-pass: takes the edge off the mix. It runs around the loop: warmed up on the
    loop's last moments, so its first sample follows on from its last without a step."""
    lp = 0.0
    for v in samples[-RATE // 10:]:
        lp += (v - lp) * amount
    out = []
    for v in samples:
        lp += (v - lp) * amount
        out.append(lp)
    return out


def menu_loop():
    """A calm, hopeful loop in A minor at 92 beats a minute: pad, bass, a plucked arpeggio with
    echoes and a light beat. Eight bars: Am F C G, twice, the second time with a melody."""
    song = Loop(92, 8)
    chords = [(57, (57, 60, 64)), (53, (53, 57, 60)), (48, (55, 60, 64)), (55, (55, 59, 62))]
    arp_order = (0, 1, 2, 1, 0, 2, 1, 2)
    melody = [(76, 0, 1.5), (74, 1.5, 0.5), (72, 2, 2), (72, 4, 1), (69, 5, 1), (72, 6, 2),
              (71, 8, 1.5), (72, 9.5, 0.5), (74, 10, 2), (76, 12, 1), (74, 13, 1), (71, 14, 2)]
    for bar in range(8):
        root, notes = chords[bar % 4]
        start = bar * 4
        song.add(start, pad([hz(m) for m in notes], 4 * song.beat + 0.6), 0.55)
        for beat in (0, 2, 2.5):
            song.add(start + beat, bass(hz(root - 12), song.beat * 0.9), 0.42)
        for step in range(8):
            m = notes[arp_order[step]] + 12
            song.add(start + step * 0.5, pluck(hz(m), 0.9, 4, 0.35), 0.16, echoes=((0.75, 0.35), (1.5, 0.15)))
        song.add(start, kick(0.35, 0.9), 0.45)
        song.add(start + 2, kick(0.35, 0.9), 0.4)
        for beat in (1, 3):
            song.add(start + beat, snare(bar * 10 + beat, 0.18), 0.14)
        for h in range(8):
            song.add(start + h * 0.5 + 0.25, hat(bar * 100 + h), 0.05)
    for m, at, length in melody:
        song.add(16 + at, pluck(hz(m), length * song.beat + 0.4, 5, 0.7), 0.26, echoes=((0.75, 0.25),))
    return smooth(song.buf, 0.75)


def mission_loop():
    """A tense, driving loop in E minor at 128 beats a minute: sixteenth-note bass, four-on-the-
    floor kick, snare on two and four, stabs and a rising figure that leans on B major."""
    song = Loop(128, 8)
    chords = [(40, (52, 55, 59)), (36, (48, 52, 55)), (38, (50, 54, 57)), (35, (47, 51, 54))]
    for bar in range(8):
        root, notes = chords[bar % 4]
        start = bar * 4
        for s in range(16):
            accent = 1.0 if s % 4 == 0 else 0.7
            octave = 12 if s % 8 == 6 else 0
            song.add(start + s * 0.25, bass(hz(root + octave), song.beat * 0.22, 0.4, 0.08), 0.3 * accent)
        for beat in range(4):
            song.add(start + beat, kick(0.3, 1.0), 0.55)
        for beat in (1, 3):
            song.add(start + beat, snare(bar * 7 + beat), 0.3)
        for h in range(16):
            song.add(start + h * 0.25, hat(bar * 50 + h, 0.04, 0.008 if h % 2 else 0.02), 0.07 if h % 2 else 0.1)
        for beat in (0, 1.5, 3):
            song.add(start + beat, pad([hz(m + 12) for m in notes], song.beat * 0.45, 0.005, 0.12, 6, 0.006), 0.22)
        song.add(start, pad([hz(m) for m in notes], 4 * song.beat, 0.8, 0.5, 4), 0.25)
        if bar % 4 == 3:
            for i, f in enumerate((196, 175, 147, 131)):
                song.add(start + 3 + i * 0.25, tom(f), 0.35)
    figure = [71, 74, 76, 78, 79, 78, 76, 74]
    for bar in (4, 5, 6, 7):
        for i, m in enumerate(figure):
            song.add(bar * 4 + i * 0.5, pluck(hz(m + (2 if bar == 6 else 0)), 0.3, 5, 0.18), 0.13,
                     echoes=((0.75, 0.3),))
    return smooth(song.buf, 0.8)


def button_click():
    """A short, soft tick: a high blip over a little body."""
    rnd = random.Random(21)
    out = []
    for i in range(int(0.06 * RATE)):
        t = i / RATE
        blip = math.sin(TWO_PI * 1900 * t) * math.exp(-t / 0.006)
        body = math.sin(TWO_PI * 620 * t) * math.exp(-t / 0.018)
        out.append(0.6 * blip + 0.5 * body + 0.15 * rnd.uniform(-1, 1) * math.exp(-t / 0.003))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    music = os.path.join(root, "Sounds", "Music")
    ui = os.path.join(root, "Sounds", "UI")
    os.makedirs(music, exist_ok=True)
    os.makedirs(ui, exist_ok=True)
    # The loops are written as they are: a fade would put a dip at the seam.
    write_wav(os.path.join(music, "MenuLoop.wav"), menu_loop(), peak=0.8, fades=False)
    write_wav(os.path.join(music, "MissionLoop.wav"), mission_loop(), peak=0.8, fades=False)
    write_wav(os.path.join(ui, "Click.wav"), button_click(), peak=0.7)


if __name__ == "__main__":
    main()
