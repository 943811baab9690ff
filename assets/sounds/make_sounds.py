#!/usr/bin/env python3
"""Writes the small sound effects in this folder (run it from anywhere).

Each is a short tone or noise burst with a quick fade, in a different file
format so that the clip loader's conversions are exercised by real files.
"""
import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def envelope(i, n):
    attack = max(1, n // 20)
    return min(1.0, i / attack) * (1.0 - i / n)


def write(name, rate, channels, width, frames):
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for v in frame:
                v = max(-1.0, min(1.0, v))
                if width == 1:
                    data += struct.pack("<B", int(round(v * 127)) + 128)
                else:
                    data += struct.pack("<h", int(round(v * 32767)))
        w.writeframes(bytes(data))


def tone(rate, seconds, freqs, channels):
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        v = sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs) * 0.6 * envelope(i, n)
        yield (v,) * channels


def noise(rate, seconds, seed):
    rng = random.Random(seed)
    n = int(rate * seconds)
    for i in range(n):
        yield (rng.uniform(-0.5, 0.5) * envelope(i, n),)


write("coin.wav", 22050, 1, 2, tone(22050, 0.12, [1318.5, 1760.0], 1))
write("hit.wav", 11025, 1, 1, noise(11025, 0.08, 7))
write("win.wav", 32000, 2, 2, tone(32000, 0.15, [523.3, 659.3, 784.0], 2))


# The colouring game's own effects.
def sparkle(rate, seconds):
    """A rising shimmer: a glide from 1.2 to 2.4 kHz with a faint octave."""
    n = int(rate * seconds)
    phase = 0.0
    for i in range(n):
        f = 1200 * 2 ** (i / n)
        phase += 2 * math.pi * f / rate
        v = (math.sin(phase) + 0.3 * math.sin(2 * phase)) * 0.45 * envelope(i, n)
        yield (v,)


def fanfare(rate):
    """Three rising major chords, the last held."""
    for freqs, seconds in (([523.3, 659.3], 0.14), ([587.3, 740.0], 0.14), ([659.3, 830.6, 987.8], 0.5)):
        yield from tone(rate, seconds, freqs, 1)


def whoosh(rate, seconds, seed):
    """Soft noise through a one-pole low-pass that opens and closes."""
    rng = random.Random(seed)
    n = int(rate * seconds)
    y = 0.0
    for i in range(n):
        a = 0.02 + 0.2 * math.sin(math.pi * i / n)
        y += a * (rng.uniform(-1, 1) - y)
        yield (y * 1.6 * math.sin(math.pi * i / n),)


write("sparkle.wav", 22050, 1, 2, sparkle(22050, 0.35))
write("fanfare.wav", 22050, 1, 2, fanfare(22050))
write("curtain.wav", 22050, 1, 2, whoosh(22050, 1.4, 11))
