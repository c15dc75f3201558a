#!/usr/bin/env python3
"""Cuts a rendered piece to its exact loop length, so the music restarts on the beat.

Usage: loop-trim.py IN.wav SAMPLES OUT.wav [PEAK]
Keeps the first SAMPLES frames (padding with silence if the render is shorter), scales the peak
to PEAK of full scale (default 0.89), then fades the first 2 ms in and the last 25 ms out, so
neither end clicks when the game starts it again.
"""
import sys
import wave

FADE_IN_S = 0.002
FADE_OUT_S = 0.025
PEAK = 0.89


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__.split("\n\n")[1])
    source, length, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    peak = float(sys.argv[4]) if len(sys.argv) == 5 else PEAK
    with wave.open(source, "rb") as wav:
        if wav.getsampwidth() != 2:
            sys.exit(f"{source}: expected 16-bit samples")
        channels, rate = wav.getnchannels(), wav.getframerate()
        frames = wav.readframes(length)
    samples = memoryview(bytearray(frames)).cast("h")
    samples = list(samples) + [0] * (length * channels - len(samples))
    top = max(1, max(abs(s) for s in samples))
    samples = [int(s * peak * 32767 / top) for s in samples]
    fade_in, fade_out = int(rate * FADE_IN_S), int(rate * FADE_OUT_S)
    for frame in range(fade_in):
        for c in range(channels):
            samples[frame * channels + c] = samples[frame * channels + c] * frame // fade_in
    for back in range(fade_out):
        frame = length - 1 - back
        for c in range(channels):
            samples[frame * channels + c] = samples[frame * channels + c] * back // fade_out
    out_bytes = memoryview(bytearray(len(samples) * 2)).cast("h")
    for i, s in enumerate(samples):
        out_bytes[i] = s
    with wave.open(target, "wb") as wav:
        wav.setnchannels(channels)
        wav.setsampwidth(2)
        wav.setframerate(rate)
        wav.writeframes(out_bytes.tobytes())


if __name__ == "__main__":
    main()
