"""Small synthesis kit shared by the sound generators (tools/make_*_sounds.py, tools/make_music.py):
noise, filters, damped partials, envelopes, mixing, a formant voice and a WAV writer that
normalises the peak and fades the ends so no clip starts or stops with a click. Plain Python
(no third-party modules); every random source is seeded by the caller, so output is the same
on every run."""
import math
import random
import struct
import wave

RATE = 22050
TWO_PI = 2 * math.pi


def count(seconds, rate=RATE):
    return max(0, int(round(seconds * rate)))


def silence(seconds, rate=RATE):
    return [0.0] * count(seconds, rate)


def noise(seconds, seed, rate=RATE):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(count(seconds, rate))]


class Biquad:
    """A second-order filter (the usual audio cookbook forms): "low", "high" or "band"."""

    def __init__(self, kind, freq, q=0.707, rate=RATE):
        freq = min(freq, rate * 0.45)
        w = TWO_PI * freq / rate
        alpha = math.sin(w) / (2 * q)
        c = math.cos(w)
        if kind == "low":
            b = ((1 - c) / 2, 1 - c, (1 - c) / 2)
        elif kind == "high":
            b = ((1 + c) / 2, -(1 + c), (1 + c) / 2)
        elif kind == "band":
            b = (alpha, 0.0, -alpha)
        else:
            raise ValueError(kind)
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = (x / a0 for x in b)
        self.a1, self.a2 = -2 * c / a0, (1 - alpha) / a0
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def step(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1, self.y2, self.y1 = self.x1, x, self.y1, y
        return y

    def run(self, samples):
        return [self.step(x) for x in samples]


def lowpass(samples, freq, q=0.707):
    return Biquad("low", freq, q).run(samples)


def highpass(samples, freq, q=0.707):
    return Biquad("high", freq, q).run(samples)


def bandpass(samples, freq, q=1.0):
    return Biquad("band", freq, q).run(samples)


def tail(i, n, rate=RATE, seconds=0.004):
    """1, falling to 0 over the last few milliseconds of n samples: a sound cut at its length
    ends without a click."""
    r = max(1, int(seconds * rate))
    return 1.0 if i < n - r else 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / r)


def envelope(n, attack, decay, rate=RATE):
    """A linear rise over `attack` seconds, then an exponential fall with time constant `decay`."""
    a = max(1, int(attack * rate))
    out = []
    for i in range(n):
        rise = min(1.0, i / a)
        out.append(rise * math.exp(-max(0, i - a) / rate / decay) * tail(i, n, rate))
    return out


def shaped(samples, attack, decay, rate=RATE):
    return [s * e for s, e in zip(samples, envelope(len(samples), attack, decay, rate))]


def partial(freq, seconds, decay, amp=1.0, attack=0.0004, phase=0.0, sweep=0.0, sweep_time=0.01, rate=RATE):
    """A damped sine; `sweep` bends the pitch down from freq × (1 + sweep) with `sweep_time`."""
    n = count(seconds, rate)
    a = max(1, int(attack * rate))
    out, ph = [], phase
    for i in range(n):
        t = i / rate
        f = freq * (1 + sweep * math.exp(-t / sweep_time))
        ph += TWO_PI * f / rate
        out.append(amp * min(1.0, i / a) * math.exp(-t / decay) * math.sin(ph) * tail(i, n, rate))
    return out


def modes(base, ratios, seconds, decay, seed, amp=1.0, attack=0.0003, rate=RATE):
    """An impact on a resonant body: damped partials at base × ratio (detuned a little by the
    seed), the higher ones dying sooner."""
    rnd = random.Random(seed)
    out = [0.0] * count(seconds, rate)
    for k, r in enumerate(ratios):
        f = base * r * rnd.uniform(0.97, 1.03)
        p = partial(f, seconds, decay / (1 + 0.5 * k), amp / (1 + 0.6 * k), attack, rnd.uniform(0, TWO_PI), rate=rate)
        for i, v in enumerate(p):
            out[i] += v
    return out


def mix_into(out, samples, at=0.0, gain=1.0, rate=RATE):
    """Adds `samples` into `out` from `at` seconds, growing `out` as needed."""
    start = count(at, rate)
    need = start + len(samples)
    if need > len(out):
        out.extend([0.0] * (need - len(out)))
    for i, v in enumerate(samples):
        out[start + i] += v * gain
    return out


def mix(*tracks):
    out = []
    for samples, at, gain in tracks:
        mix_into(out, samples, at, gain)
    return out


def fade(samples, fade_in=0.0005, fade_out=0.01, rate=RATE):
    """Raised-cosine fades at both ends: the clip starts and ends at silence."""
    out = list(samples)
    n = len(out)
    a, r = min(n, max(1, int(fade_in * rate))), min(n, max(1, int(fade_out * rate)))
    for i in range(a):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(r):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    return out


def saturate(samples, drive):
    """Soft clipping: rounds off the loudest peaks of a bang instead of cutting them."""
    k = math.tanh(drive)
    return [math.tanh(s * drive) / k for s in samples]


def echoes(samples, taps, cutoff=1800):
    """Adds delayed, darker copies: the walls of the town answering a bang. taps: (delay s,
    gain); each answer is smeared over a few close copies, as an uneven wall returns it."""
    dark = lowpass(samples, cutoff)
    out = list(samples)
    for delay, gain in taps:
        for k, (d, g) in enumerate(((0.0, 0.5), (0.011, 0.3), (0.023, 0.2))):
            mix_into(out, dark, delay + d * (1 + 0.3 * k), gain * g)
    return out


def trim(samples, floor=0.0015):
    """Cuts the near-silent end off a clip (below `floor` of its peak) and fades into the cut."""
    top = max(1e-9, max(abs(s) for s in samples))
    end = len(samples)
    while end > 1 and abs(samples[end - 1]) < floor * top:
        end -= 1
    return fade(samples[:min(len(samples), end + count(0.01))], 0.0, 0.01)


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def write_wav(path, samples, rate=RATE, peak=0.89, fades=True):
    """Writes a mono 16-bit WAV. With `peak` the loudest sample is scaled to it (None keeps the
    level); with `fades` the near-silent end is cut off and the first and last moments are
    faded, so the clip neither starts nor stops with a click."""
    if fades:
        samples = fade(trim(samples), rate=rate)
    if peak is not None:
        samples = normalise(samples, peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples),
                                  *(int(round(max(-1.0, min(1.0, s)) * 32767)) for s in samples)))


# ------------------------------------------------------------------ a formant voice

# Formants (Hz) of the vowels and voiced sounds.
VOWELS = {
    "a": (750, 1200, 2600), "e": (480, 1850, 2550), "i": (300, 2250, 3000), "o": (500, 850, 2500),
    "u": (330, 800, 2300), "er": (500, 1400, 1700), "m": (280, 1000, 2200), "n": (280, 1700, 2600),
    "l": (360, 1100, 2700), "r": (420, 1250, 1600), "w": (300, 650, 2200), "y": (280, 2200, 3000),
    "ah": (700, 1100, 2450), "uh": (600, 1150, 2400),
}
# Consonant noise: (centre Hz, bandwidth Hz, loudness).
NOISES = {"h": (1500, 2500, 0.25), "s": (5500, 2500, 0.35), "sh": (3000, 1500, 0.35), "f": (4000, 4000, 0.15),
          "t": (4000, 3000, 0.6), "k": (2000, 1500, 0.6), "p": (1000, 1500, 0.5), "g": (1500, 1000, 0.3)}
SOFT = ("m", "n", "l", "r", "w", "y")


class Resonator:
    """A two-pole band-pass filter: one formant."""

    def __init__(self, rate=RATE):
        self.rate = rate
        self.y1 = self.y2 = 0.0

    def step(self, x, freq, bw):
        r = math.exp(-math.pi * bw / self.rate)
        c = 2 * r * math.cos(TWO_PI * freq / self.rate)
        y = (1 - r) * x + c * self.y1 - r * r * self.y2
        self.y2, self.y1 = self.y1, y
        return y


def say(parts, pitch, seed, rate=1.0, contour=None, breath=0.05, creak=0.0, sr=RATE):
    """parts: list of (sound, seconds[, stress]); "" is a pause. Vowels glide into the next one.
    `contour(u)` gives the pitch factor over the phrase (u from 0 to 1; default: a shout's
    fall); `breath` mixes noise into the voice; `creak` adds the roughness of a strained throat."""
    rnd = random.Random(seed)
    total = sum(p[1] for p in parts) / rate
    if contour is None:
        def contour(u):
            return 1.15 - 0.35 * u
    res = [Resonator(sr), Resonator(sr), Resonator(sr)]
    noise_res = Resonator(sr)
    out, phase, t0 = [], 0.0, 0.0
    for idx, part in enumerate(parts):
        sound, secs = part[0], part[1] / rate
        stress = part[2] if len(part) > 2 else 1.0
        nxt = parts[idx + 1][0] if idx + 1 < len(parts) else None
        n = int(secs * sr)
        for i in range(n):
            u = i / max(1, n - 1)
            t = t0 + i / sr
            f0 = pitch * contour(t / total) * (1 + 0.01 * math.sin(TWO_PI * 5 * t)) * (0.95 + 0.1 * stress)
            phase = (phase + f0 / sr) % 1.0
            env = min(1.0, i / (0.012 * sr), (n - i) / (0.012 * sr))
            if sound in VOWELS:
                f = VOWELS[sound]
                if nxt in VOWELS and u > 0.6:  # glide
                    g = VOWELS[nxt]
                    k = (u - 0.6) / 0.4
                    f = tuple(a + (b - a) * k for a, b in zip(f, g))
                src = (2 * phase - 1) + breath * rnd.uniform(-1, 1)
                if creak:
                    src *= 1 - creak * (0.5 + 0.5 * math.sin(math.pi * phase + rnd.uniform(-0.3, 0.3)))
                v = sum(r.step(src, fr, bw) * amp for r, fr, bw, amp in zip(res, f, (90, 110, 170), (1.0, 0.6, 0.25)))
                loud = 0.5 if sound in SOFT else 1.0
                out.append(v * env * stress * loud * 1.6)
            elif sound in NOISES:
                c, bw, loud = NOISES[sound]
                burst = math.exp(-u * 6) if sound in ("t", "k", "p", "g") else 1.0
                out.append(noise_res.step(rnd.uniform(-1, 1), c, bw) * env * loud * burst * 3)
            else:  # silence
                out.append(0.0)
        t0 += secs
    return out
