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
