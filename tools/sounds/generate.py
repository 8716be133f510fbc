#!/usr/bin/env python3
"""Writes the game's sound clips into assets/sounds/ (16-bit mono WAV at 22050 Hz).

Every clip is synthesised here from sines, noise with fixed seeds and envelopes, so a run
writes the same bytes each time. `--check` compares the committed files with what would be
written and exits 1 naming the first that differs.
"""

import argparse
import io
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "sounds")
TAU = 2 * math.pi


def frames(seconds):
    return int(round(seconds * RATE))


def lowpass(xs, cutoff):
    a = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for x in xs:
        y += a * (x - y)
        out.append(y)
    return out


def noise(n, seed):
    r = random.Random(seed)
    return [r.uniform(-1, 1) for _ in range(n)]


def normalise(xs, peak=0.85):
    m = max(abs(x) for x in xs) or 1
    return [x * peak / m for x in xs]


def fade(xs, seconds_in=0.005, seconds_out=0.01):
    n = len(xs)
    a, b = max(1, frames(seconds_in)), max(1, frames(seconds_out))
    return [x * min(1, i / a) * min(1, (n - 1 - i) / b) for i, x in enumerate(xs)]


def engine_loop(base, cylinders_per_rev, seed):
    # One second of an idling engine; every partial is a whole number of hertz so the loop
    # closes without a click, and the noise's ends are cross-faded.
    n, k = RATE, frames(0.05)
    fire = base * cylinders_per_rev
    rough = lowpass(noise(n + k, seed), 300)
    out = []
    for i in range(n + k):
        t = i / RATE
        # firing pulses: a sharp periodic wave, its harmonics falling off
        s = sum(math.sin(TAU * fire * h * t) / h**1.3 for h in range(1, 9))
        s += 0.6 * math.sin(TAU * base * t)
        s *= 1 + 0.15 * math.sin(TAU * 3 * t)
        out.append(s + 2.5 * rough[i] * (0.6 + 0.4 * math.sin(TAU * fire * t)))
    for i in range(k):
        w = i / k
        out[i] = out[i] * w + out[n + i] * (1 - w)
    out = out[:n]
    # filtered as a ring, so the filter's state at the start is the end's
    return normalise(lowpass(out + out, 1800)[n:], 0.7)


def engine_start(base, seed):
    n = frames(1.6)
    crank = noise(n, seed)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        if t < 0.6:  # the starter turning the engine over, in bursts
            cr = 0.5 + 0.5 * math.sin(TAU * 7 * t)
            out.append(0.5 * crank[i] * cr ** 3 + 0.3 * math.sin(TAU * 55 * t) * cr)
        else:  # it catches and revs up, then settles
            u = t - 0.6
            f = base * (1 + 1.2 * u * math.exp(1 - u / 0.25) / 0.25 * 0.25)
            phase += TAU * f / RATE
            s = sum(math.sin(k * phase) / k for k in range(1, 7))
            out.append(s * min(1, u / 0.05) + 0.4 * crank[i])
    return fade(normalise(lowpass(out, 2000), 0.8), 0.002, 0.2)


def horn(f1, f2, seconds):
    n = frames(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for f in (f1, f2):
            # a buzzy reed: odd and even harmonics, slightly detuned pairs
            s += sum(math.sin(TAU * f * k * t + k) / k for k in range(1, 8))
            s += 0.5 * math.sin(TAU * (f * 1.004) * t)
        out.append(math.tanh(1.5 * s))
    return fade(normalise(lowpass(out, 3500), 0.8), 0.02, 0.06)


def brake(seed):
    n = frames(0.9)
    hiss = noise(n, seed)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t * 2.5)
        squeal = math.sin(TAU * (2900 + 80 * math.sin(TAU * 6 * t)) * t) * 0.35 * min(1, t / 0.1)
        out.append((0.6 * hiss[i] + squeal) * env)
    return fade(normalise(out, 0.7), 0.01, 0.15)


def tap(pitch):
    n = frames(0.045)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.sin(TAU * pitch * t) * math.exp(-t * 110) + 0.4 * math.sin(TAU * pitch * 2.7 * t) * math.exp(-t * 200))
    return fade(normalise(out, 0.6), 0.0005, 0.005)


def crash(seed):
    n = frames(1.3)
    bang = noise(n, seed)
    dull = lowpass(noise(n, seed + 1), 200)
    r = random.Random(seed + 2)
    partials = [(r.uniform(400, 3200), r.uniform(4, 12)) for _ in range(10)]
    out = []
    for i in range(n):
        t = i / RATE
        s = 1.2 * bang[i] * math.exp(-t * 9)
        s += 3.0 * dull[i] * math.exp(-t * 4)
        s += 0.9 * math.sin(TAU * 48 * t) * math.exp(-t * 7)
        s += sum(0.15 * math.sin(TAU * f * t) * math.exp(-t * d) for f, d in partials)
        # debris rattling after the hit
        if 0.15 < t < 0.9 and bang[i] > 0.995:
            s += 0.8
        out.append(s)
    return fade(normalise(out, 0.9), 0.001, 0.2)


def footstep(seed):
    n = frames(0.16)
    grit = lowpass(noise(n, seed), 900 + 300 * (seed % 3))
    r = random.Random(seed)
    thump_f = r.uniform(70, 110)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(grit[i] * 4 * math.exp(-t * 35) + math.sin(TAU * thump_f * t) * math.exp(-t * 45))
    return fade(normalise(out, 0.6), 0.001, 0.02)


def midi(note):
    return 440 * 2 ** ((note - 69) / 12)


def music(chords, bpm, seed, bass_octave=36):
    # Four beats a chord: a soft pad, a bass note on each beat and an arpeggio in eighths. The
    # loop ends exactly at its last bar, and every note decays inside the bar it starts in.
    beat = 60 / bpm
    n = frames(beat * 4 * len(chords))
    out = [0.0] * n
    r = random.Random(seed)

    def note(start, seconds, freq, amp, decay, harmonics):
        a = frames(start)
        for i in range(frames(seconds)):
            if a + i >= n:
                break
            t = i / RATE
            env = min(1, t / 0.01) * math.exp(-t * decay) * min(1, (seconds - t) / 0.03)
            out[a + i] += amp * env * sum(math.sin(TAU * freq * k * t) / k ** 2 for k in range(1, harmonics + 1))

    for bar, chord in enumerate(chords):
        t0 = bar * beat * 4
        for pitch in chord:
            note(t0, beat * 4, midi(pitch), 0.12, 0.4, 3)
        for b in range(4):
            note(t0 + b * beat, beat * 0.9, midi(bass_octave + chord[0] % 12), 0.35, 3, 4)
        arp = chord + [chord[0] + 12]
        for e in range(8):
            p = arp[(e if bar % 2 == 0 else 7 - e) % len(arp)] + 12
            if r.random() < 0.15:
                continue  # a rest now and then keeps it from sounding mechanical
            note(t0 + e * beat / 2, beat / 2, midi(p), 0.14, 6, 2)
    return normalise(out, 0.7)


def gunshot(body_hz, tail, seed):
    """A crack of noise over a falling thump; `tail` s of room decay."""
    n = frames(0.08 + tail)
    crack = noise(n, seed)
    boom = lowpass(noise(n, seed + 1), 300)
    out = []
    for i in range(n):
        t = i / RATE
        s = crack[i] * math.exp(-t * 60)
        s += 3.0 * boom[i] * math.exp(-t / tail * 3)
        s += 0.8 * math.sin(TAU * body_hz * (1 - 0.5 * min(1, t * 8)) * t) * math.exp(-t * 25)
        out.append(s)
    return fade(normalise(out, 0.9), 0.0005, 0.03)


def reload_clip(seed):
    """Magazine out, magazine in, then the slide: three metal clicks."""
    n = frames(0.9)
    out = [0.0] * n
    for start, pitch in ((0.05, 2400), (0.45, 1900), (0.7, 3100)):
        grit = noise(frames(0.06), seed + pitch)
        for k, g in enumerate(grit):
            i = frames(start) + k
            if i >= n:
                break
            t = k / RATE
            out[i] += (0.5 * g + math.sin(TAU * pitch * t)) * math.exp(-t * 90)
    return fade(normalise(out, 0.7), 0.001, 0.02)


def empty_click():
    n = frames(0.05)
    out = [math.sin(TAU * 3600 * i / RATE) * math.exp(-i / RATE * 160) for i in range(n)]
    return fade(normalise(out, 0.5), 0.0005, 0.005)


def punch(seed):
    n = frames(0.18)
    smack = lowpass(noise(n, seed), 1500)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(2.5 * smack[i] * math.exp(-t * 40) + math.sin(TAU * 90 * t) * math.exp(-t * 30))
    return fade(normalise(out, 0.75), 0.0005, 0.02)


def clips():
    c, g, a, f, d, e = [60, 64, 67], [55, 59, 62], [57, 60, 64], [53, 57, 60], [62, 65, 69], [64, 67, 71]
    return {
        "truck_engine": engine_loop(24, 3, 11),
        "car_engine": engine_loop(40, 2, 12),
        "truck_engine_start": engine_start(45, 13),
        "car_engine_start": engine_start(75, 14),
        "truck_horn": horn(185, 233, 1.0),
        "car_horn": horn(415, 523, 0.5),
        "horn": horn(311, 392, 0.7),
        "brake": brake(15),
        "tap": tap(1800),
        "button_tap": tap(1200),
        "crash": crash(16),
        "footstep_1": footstep(21),
        "footstep_2": footstep(22),
        "footstep_3": footstep(23),
        "footstep_4": footstep(24),
        "shot_rifle": gunshot(120, 0.25, 41),
        "shot_pistol": gunshot(180, 0.18, 42),
        "shot_sniper": gunshot(80, 0.6, 43),
        "shot_shotgun": gunshot(60, 0.45, 44),
        "reload": reload_clip(45),
        "empty_click": empty_click(),
        "punch": punch(46),
        "menu_music": music([c, a, f, g, c, e, f, g], 84, 31),
        "gameplay_music": music([a, f, c, g, d, f, a, e], 112, 32, 33),
    }


def encode(samples):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples))
    return buf.getvalue()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed files")
    args = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    for name, samples in clips().items():
        data = encode(samples)
        path = os.path.join(OUT, name + ".wav")
        if args.check:
            try:
                with open(path, "rb") as fh:
                    same = fh.read() == data
            except OSError:
                same = False
            if not same:
                print(f"{os.path.relpath(path, ROOT)} is not what tools/sounds/generate.py writes", file=sys.stderr)
                return 1
        else:
            with open(path, "wb") as fh:
                fh.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
