#!/usr/bin/env python3
"""Synthesises the game's sound effects into 44.1 kHz 16-bit mono WAV files.

Every effect is a recipe of a few voices (swept tones, filtered noise, bells) below; the noise
comes from seeded generators, so each run writes the same bytes.
Usage: make-effects.py OUTPUT_DIR
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
TWO_PI = 2.0 * math.pi


def seconds(n):
    return int(round(n * RATE))


def silence(duration):
    return [0.0] * seconds(duration)


def mix_into(track, voice, start=0.0, gain=1.0):
    """Adds voice into track from start seconds, growing the track when needed."""
    offset = seconds(start)
    end = offset + len(voice)
    if end > len(track):
        track.extend([0.0] * (end - len(track)))
    for i, v in enumerate(voice):
        track[offset + i] += v * gain
    return track


def decay(duration, time_constant, attack=0.002):
    """Envelope: a short linear attack, then an exponential fall."""
    n = seconds(duration)
    a = max(1, seconds(attack))
    return [min(1.0, i / a) * math.exp(-i / (time_constant * RATE)) for i in range(n)]


def sweep(duration, f0, f1, shape="sine"):
    """Tone gliding exponentially from f0 to f1 Hz; shape sine, square (soft) or triangle."""
    n = seconds(duration)
    phase = 0.0
    out = []
    for i in range(n):
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += f / RATE
        p = phase % 1.0
        if shape == "square":
            # A few odd harmonics only: bright but not buzzing, and no aliasing.
            s = sum(math.sin(TWO_PI * k * phase) / k for k in (1, 3, 5, 7))
            out.append(s * 0.8)
        elif shape == "triangle":
            out.append(4.0 * abs(p - 0.5) - 1.0)
        else:
            out.append(math.sin(TWO_PI * phase))
    return out


def noise(duration, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(seconds(duration))]


def lowpass(signal, cutoff):
    k = 1.0 - math.exp(-TWO_PI * cutoff / RATE)
    y = 0.0
    out = []
    for x in signal:
        y += k * (x - y)
        out.append(y)
    return out


def highpass(signal, cutoff):
    low = lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def bandpass(signal, low_cut, high_cut):
    return lowpass(highpass(signal, low_cut), high_cut)


def shaped(signal, envelope):
    return [s * e for s, e in zip(signal, envelope)]


def bell(duration, freq, time_constant, partials=((1.0, 1.0), (2.76, 0.35), (5.4, 0.12))):
    """Struck-metal tone: inharmonic partials, the higher ones dying faster."""
    out = [0.0] * seconds(duration)
    for ratio, level in partials:
        env = decay(duration, time_constant / ratio ** 0.5, attack=0.001)
        tone = sweep(duration, freq * ratio, freq * ratio)
        for i in range(len(out)):
            out[i] += tone[i] * env[i] * level
    return out


def finish(signal, peak, fade_in=0.002, fade_out=0.010, drive=0.0):
    """Removes DC, fades both ends to silence (no clicks) and scales to the given peak. A drive
    rounds the highest peaks off first (tanh), so a short sound is louder for the same peak."""
    signal = highpass(signal, 20.0)
    if drive > 0:
        top = max(abs(s) for s in signal) or 1.0
        signal = [math.tanh(drive * s / top) for s in signal]
    n = len(signal)
    fi, fo = max(1, seconds(fade_in)), max(1, seconds(fade_out))
    for i in range(min(fi, n)):
        signal[i] *= i / fi
    for i in range(min(fo, n)):
        signal[n - 1 - i] *= i / fo
    top = max(abs(s) for s in signal) or 1.0
    return [s * peak / top for s in signal]


# --- The effects ----------------------------------------------------------------------------
# Levels: the game plays most effects very quietly (volume 7 to 25 of 255), so those are mastered
# close to full scale; the sounds played at full volume sit lower. Together with the music's
# level they are set so that every effect stands out over the music (tools/sound-levels.py).


def single_shot():
    """A short bright "pew" over a puff of noise; rapid fire repeats it every 160 ms."""
    d = 0.13
    pew = shaped(sweep(d, 1500, 260, "square"), decay(d, 0.035))
    puff = shaped(lowpass(noise(d, 101), 3500), decay(d, 0.018, attack=0.001))
    thump = shaped(sweep(d, 160, 55), decay(d, 0.03))
    out = mix_into(mix_into(mix_into(silence(d), pew, 0, 0.45), puff, 0, 0.9), thump, 0, 0.7)
    return finish(out, 0.85, drive=4.5)


def spread_blast():
    """A shotgun blast: a wide noise burst with a low boom and a short rattle."""
    d = 0.42
    burst = shaped(lowpass(noise(d, 202), 2600), decay(d, 0.07, attack=0.001))
    crack = shaped(highpass(noise(d, 203), 2500), decay(d, 0.012, attack=0.0005))
    boom = shaped(sweep(d, 120, 40), decay(d, 0.09))
    out = silence(d)
    for voice, gain in ((burst, 1.0), (crack, 0.5), (boom, 1.1)):
        mix_into(out, voice, 0, gain)
    return finish(out, 0.5, fade_out=0.04)


def reload():
    """Two mechanical clacks, the second one heavier, as the gun is worked."""
    out = silence(0.45)
    for start, seed, gain in ((0.0, 301, 0.7), (0.17, 302, 1.0)):
        d = 0.12
        click = shaped(bandpass(noise(d, seed), 1200, 5000), decay(d, 0.008, attack=0.0005))
        ring = bell(d, 1850 if seed == 301 else 1400, 0.03)
        body = shaped(sweep(d, 260, 180), decay(d, 0.02))
        mix_into(out, click, start, gain)
        mix_into(out, ring, start, 0.25 * gain)
        mix_into(out, body, start, 0.5 * gain)
    return finish(out, 0.5, drive=2.0, fade_out=0.03)


def hit():
    """A bright two-note chime: the target counts."""
    out = silence(0.32)
    mix_into(out, shaped(sweep(0.07, 1318.5, 1318.5, "square"), decay(0.07, 0.05)), 0, 0.5)
    mix_into(out, shaped(sweep(0.25, 1975.5, 1975.5, "square"), decay(0.25, 0.07)), 0.06, 0.5)
    mix_into(out, bell(0.25, 3951.0, 0.05), 0.06, 0.2)
    return finish(out, 0.75, drive=1.5, fade_out=0.03)


def cue_tick():
    """The count-down tick of the cue box: a short woodblock-like blip."""
    d = 0.14
    out = mix_into(silence(d), bell(d, 880.0, 0.04, ((1.0, 1.0), (2.0, 0.3), (4.1, 0.1))))
    return finish(out, 0.95, fade_out=0.02)


def cue_chime():
    """The new cue arrives: a quick rising arpeggio of bells."""
    out = silence(0.75)
    for i, freq in enumerate((1046.5, 1318.5, 1568.0, 2093.0)):
        mix_into(out, bell(0.75 - 0.07 * i, freq, 0.14), 0.07 * i, 0.6)
    return finish(out, 0.6, fade_out=0.08)


def score_tick():
    """One counted point on the score table; ticks follow each other every 128 ms."""
    d = 0.07
    out = mix_into(silence(d), shaped(sweep(d, 2093.0, 2093.0, "square"), decay(d, 0.015)))
    return finish(out, 0.22, fade_out=0.01)


def applause():
    """A crowd clapping for about three and a half seconds, swelling and dying away."""
    d = 3.6
    out = silence(d)
    rng = random.Random(808)
    for clapper in range(26):
        low = rng.uniform(700, 1300)
        high = rng.uniform(2200, 4200)
        t = rng.uniform(0.0, 0.25)
        rate = rng.uniform(3.2, 5.0)
        gain = rng.uniform(0.4, 1.0)
        clap = bandpass(noise(0.05, 900 + clapper), low, high)
        while t < d - 0.06:
            env = decay(0.05, rng.uniform(0.006, 0.012), attack=0.0008)
            mix_into(out, shaped(clap, env), t, gain * rng.uniform(0.7, 1.0))
            t += rng.gauss(1.0 / rate, 0.02)
    n = len(out)
    swell, fall = seconds(0.25), seconds(1.4)
    for i in range(n):
        if i < swell:
            out[i] *= i / swell
        elif i > n - fall:
            out[i] *= ((n - i) / fall) ** 1.5
    return finish(out, 0.37, fade_out=0.05)


EFFECTS = {
    "aim1.wav": single_shot,
    "aim2.wav": spread_blast,
    "reroad.wav": reload,
    "onepoint.wav": hit,
    "queCount1.wav": cue_tick,
    "queCount2.wav": cue_chime,
    "count.wav": score_tick,
    "clap.wav": applause,
}


def write_wav(path, signal):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in signal)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-effects.py OUTPUT_DIR")
    for name, recipe in EFFECTS.items():
        write_wav(f"{sys.argv[1]}/{name}", recipe())


if __name__ == "__main__":
    main()
