#!/usr/bin/env python3
"""Synthesises the application's eight short sound effects as 16-bit mono WAV files.

The sounds are our own: plain sine tones, sweeps and envelopes, made deterministically, so running
this again gives the same bytes. Usage: make_sound_effects.py [output folder]
(default: app/assets/sounds beside this repository's tools folder).
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def envelope(t, length, attack=0.005, release=0.04):
    """A click-free shape: a short rise, then a fall over the last `release` seconds."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fall = min(1.0, max(0.0, (length - t) / release)) if release > 0 else 1.0
    return rise * fall


def tone(freq, length, volume=0.6, decay=0.0, harmonics=(1.0,)):
    """A tone of `length` seconds; `freq` may be a function of time for sweeps."""
    samples = []
    phase = 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        f = freq(t) if callable(freq) else freq
        phase += 2 * math.pi * f / RATE
        value = sum(weight * math.sin(phase * (n + 1)) for n, weight in enumerate(harmonics)) / sum(harmonics)
        samples.append(value * volume * envelope(t, length) * math.exp(-decay * t))
    return samples


def silence(length):
    return [0.0] * int(RATE * length)


def notes(freqs, each, gap=0.0, **kwargs):
    samples = []
    for freq in freqs:
        samples += tone(freq, each, **kwargs) + silence(gap)
    return samples


def sweep(start, end, length):
    return lambda t: start + (end - start) * (t / length)


SOUNDS = {
    # A short bubble: a quick downward blip.
    "pop.wav": lambda: tone(sweep(900, 420, 0.07), 0.07, volume=0.7, decay=30),
    # Two rising notes, like a question's lift.
    "question_ask.wav": lambda: notes([660, 880], 0.11, gap=0.02, volume=0.5, decay=8),
    # Three falling notes: something arrives.
    "download.wav": lambda: notes([1047, 784, 523], 0.09, gap=0.01, volume=0.5, decay=10),
    # Two firm beeps with an edge.
    "alert.wav": lambda: notes([440, 440], 0.13, gap=0.06, volume=0.45, harmonics=(1.0, 0.5, 0.3)),
    # A rising major chord, note by note.
    "success.wav": lambda: notes([523, 659, 784], 0.12, volume=0.5, decay=6) + tone(1047, 0.18, volume=0.4, decay=12),
    # A soft, pulsing hum while the assistant thinks.
    "processing.wav": lambda: [
        s * (0.6 + 0.4 * math.sin(2 * math.pi * 5 * i / RATE)) for i, s in enumerate(tone(520, 0.6, volume=0.3))
    ],
    # An upward sweep: the microphone opens.
    "listening.wav": lambda: tone(sweep(420, 940, 0.22), 0.22, volume=0.5),
    # A downward sweep: the microphone closes.
    "stop_listening.wav": lambda: tone(sweep(940, 420, 0.22), 0.22, volume=0.5),
}


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "app" / "assets" / "sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in SOUNDS.items():
        write(folder / name, make())
        print(folder / name)


if __name__ == "__main__":
    main()
