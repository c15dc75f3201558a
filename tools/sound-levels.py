#!/usr/bin/env python3
"""Measures the game's sound as the SDL kit mixes it: how loud each piece of music is, how far
each effect stands out over the music it is heard with, and the peak of the loudest moments.

The kit sums its channels with 6 dB of headroom and a limiter that holds every peak under full
scale; the levels are set so that even the loudest moments stay under full scale by themselves,
and the limiter has nothing to squash in play. A moment would reach full scale when the music's
peak plus the peaks of every effect that can sound with it does; that sum is the bound checked
here (peaks lined up: the worst the game can do). Effects play at their volume of
0 to 255 as the mixer gain 128 * sqrt(v / 255) / 128; MIDI plays through FluidSynth with the
kit's soundfont at the mixer's full-volume gain.
Usage: sound-levels.py [--web] [ROOT]   (ROOT holds sound/; default: the current folder)
With --web, ROOT is the page (build/web): each sound is measured as the page plays it, from the
OGG file it ships for it (sound/F.ogg for the game's sound/F, the MIDI pieces rendered).
Prints a table and exits 1 when a moment clips, the music differs by more than MUSIC_SPREAD_DB
in loudness or an effect is not clearly above the music it plays over.
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 44100
SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
MIDI_GAIN = 1.2  # FluidSynth's gain in SDL_mixer at full music volume
FULL_SCALE = 32767 / 32768
MUSIC_SPREAD_DB = 2.0
# Effects must stand this far above the loudness of the music under them (their loudest moment
# against the music's integrated loudness); the rapid-fire shot, a stream of shots every 10
# frames that is heard for its rhythm, a little less.
STAND_OUT_DB = 3.0
STREAM_STAND_OUT_DB = 2.0

# Where the game plays what, at which volume (0-255), and how many plays of one effect can sound
# at once: every sound has three playback buffers, and nine pellets of a spread shot restart them
# all in one frame, in step.
GAME, TITLE, RESULTS, RESULTS_AFTER = "BGM.mp3", "BGM.mp3", "scoreBGM.mid", "BGM.mid"
EFFECTS = {  # label: (file, volume, plays in step, wanted margin over the music)
    "single shot": ("aim1.wav", 25, 1, STAND_OUT_DB),
    "spread shot": ("aim2.wav", 25, 3, STAND_OUT_DB),
    "rapid shot": ("aim1.wav", 7, 1, STREAM_STAND_OUT_DB),
    "reload": ("reroad.wav", 255, 1, STAND_OUT_DB),
    "hit": ("onepoint.wav", 12, 1, STAND_OUT_DB),
    "cue tick": ("queCount1.wav", 25, 1, STAND_OUT_DB),
    "cue chime": ("queCount2.wav", 25, 1, STAND_OUT_DB),
    "score tick": ("count.wav", 255, 1, STAND_OUT_DB),
    "applause": ("clap.wav", 255, 1, STAND_OUT_DB),
}
HEARD_OVER = {  # effect: the music it is heard over
    "single shot": GAME, "spread shot": GAME, "rapid shot": GAME, "reload": GAME, "hit": GAME,
    "cue tick": GAME, "cue chime": GAME, "score tick": RESULTS, "applause": RESULTS,
}
FRAME = 1 / 60
# The loudest moments: (name, music, [(effect, plays at once[, start in seconds])]). Effects
# with a start are mixed at those offsets and their sum's peak counts; the peaks of the others
# add up as if they fell together.
MOMENTS = [
    ("spread volley with a new cue", GAME, [("spread shot", 1), ("cue chime", 1)]),
    ("spread hits with a new cue", GAME, [("hit", 3), ("cue chime", 1)]),
    ("reload with a new cue", GAME, [("reload", 1), ("cue chime", 1)]),
    ("count-up with a shot", RESULTS, [("score tick", 1), ("single shot", 1)]),
    # The last point's tick starts one frame before the applause.
    ("count-up ending in applause", RESULTS,
     [("score tick", 1, 0.0), ("applause", 1, FRAME), ("single shot", 1)]),
    ("applause with a shot", RESULTS, [("applause", 1), ("single shot", 1)]),
    ("applause after the fanfare", RESULTS_AFTER, [("applause", 1), ("single shot", 1)]),
]


def read_wav(path):
    """Channels of a 16-bit WAV as lists of floats in -1..1."""
    with wave.open(path, "rb") as wav:
        channels = wav.getnchannels()
        data = array.array("h", wav.readframes(wav.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return [[s / 32768 for s in data[c::channels]] for c in range(channels)]


def read_raw_float(path):
    data = array.array("f", open(path, "rb").read())
    return [list(data[0::2]), list(data[1::2])]


def decode(path, work, web=False):
    if web:
        # The browser resamples to its audio's rate; the measures here are made at RATE.
        out = os.path.join(work, os.path.basename(path) + ".wav")
        subprocess.run(["oggdec", "--quiet", "-o", out + ".ogg.wav", path + ".ogg"], check=True)
        subprocess.run(["sox", out + ".ogg.wav", "-r", str(RATE), out], check=True)
        return read_wav(out)
    if path.endswith(".wav"):
        return read_wav(path)
    out = os.path.join(work, os.path.basename(path) + ".raw")
    if path.endswith(".mp3"):
        subprocess.run(["lame", "--quiet", "--decode", path, out + ".wav"], check=True)
        return read_wav(out + ".wav")
    # Rendered in floats, so that a piece too loud for the mixer shows as such, not clipped here.
    subprocess.run(["fluidsynth", "-q", "-n", "-i", "-F", out, "-r", str(RATE), "-O", "float",
                    "-T", "raw", "-g", str(MIDI_GAIN), SOUNDFONT, path],
                   check=True, stdout=subprocess.DEVNULL)
    return read_raw_float(out)


def biquad(x, b, a):
    y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    b0, b1, b2 = b
    a1, a2 = a
    for v in x:
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y.append(out)
    return y


def k_weighted(x):
    """The ear-like weighting of broadcast loudness: a high shelf, then a low cut."""
    w = 2 * math.pi * 1681.97 / RATE  # +4 dB shelf above about 1.7 kHz
    gain, q = 10 ** (3.99984 / 40), 0.7071752
    alpha = math.sin(w) / (2 * q)
    cw, sa = math.cos(w), 2 * math.sqrt(gain) * alpha
    a0 = (gain + 1) - (gain - 1) * cw + sa
    shelf_b = (gain * ((gain + 1) + (gain - 1) * cw + sa) / a0,
               -2 * gain * ((gain - 1) + (gain + 1) * cw) / a0,
               gain * ((gain + 1) + (gain - 1) * cw - sa) / a0)
    shelf_a = (2 * ((gain - 1) - (gain + 1) * cw) / a0, ((gain + 1) - (gain - 1) * cw - sa) / a0)
    w = 2 * math.pi * 38.13547 / RATE
    alpha = math.sin(w) / (2 * 0.5003270)
    a0 = 1 + alpha
    cut_b = ((1 + math.cos(w)) / 2 / a0, -(1 + math.cos(w)) / a0, (1 + math.cos(w)) / 2 / a0)
    cut_a = (-2 * math.cos(w) / a0, (1 - alpha) / a0)
    return biquad(biquad(x, shelf_b, shelf_a), cut_b, cut_a)


def block_powers(channels, block_seconds):
    """Mean square of the weighted signal in blocks overlapping by three quarters."""
    weighted = [k_weighted(c) for c in channels]
    size, step = int(block_seconds * RATE), int(block_seconds * RATE / 4)
    n = len(weighted[0])
    powers = []
    for start in range(0, max(1, n - size + 1), step):
        powers.append(sum(sum(v * v for v in c[start:start + size]) for c in weighted) / size)
    return powers


def lufs(power):
    return -0.691 + 10 * math.log10(power) if power > 0 else -math.inf


def integrated_loudness(channels):
    """Gated loudness of a whole piece: silence and quiet passages do not pull it down."""
    powers = [p for p in block_powers(channels, 0.4) if lufs(p) > -70]
    if not powers:
        return -math.inf
    gate = lufs(sum(powers) / len(powers)) - 10
    loud = [p for p in powers if lufs(p) > gate]
    return lufs(sum(loud) / len(loud))


def effect_loudness(channels, gain):
    """The loudest 400 ms of an effect played at the given mixer gain on both speakers; a shorter
    effect over its own length, as it is heard: a shot is short, not quiet."""
    if len(channels) == 1:
        channels = channels * 2
    scaled = [[v * gain for v in c] for c in channels]
    return lufs(max(block_powers(scaled, min(0.4, len(scaled[0]) / RATE))))


def mixer_gain(volume):
    if volume >= 255:
        return 1.0
    return round(128 * math.sqrt(volume / 255)) / 128 if volume > 0 else 0.0


def peak(channels):
    return max(max(abs(v) for v in c) for c in channels)


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def measure(root, work, web):
    sound = os.path.join(root, "sound")
    files = sorted({GAME, RESULTS, RESULTS_AFTER} | {e[0] for e in EFFECTS.values()})
    decoded = {f: decode(os.path.join(sound, f), work, web) for f in files}
    for f in (GAME, RESULTS, RESULTS_AFTER):
        if len(decoded[f]) == 1:  # a mono piece plays on both sides, as loud as its stereo
            decoded[f] = decoded[f] * 2
    music = {f: integrated_loudness(decoded[f]) for f in (GAME, RESULTS, RESULTS_AFTER)}
    effects = {}
    for label, (file, volume, plays, _) in EFFECTS.items():
        gain = mixer_gain(volume) * plays
        effects[label] = (effect_loudness(decoded[file], gain), peak(decoded[file]) * gain)
    return decoded, music, effects


def timed_peak(decoded, plays):
    """The peak of the effects of a moment that start at given offsets, mixed."""
    track = []
    for label, copies, *start in plays:
        if not start:
            continue
        file, volume, in_step, _ = EFFECTS[label]
        gain = mixer_gain(volume) * in_step * copies
        offset = int(round(start[0] * RATE))
        voice = decoded[file][0]
        track.extend([0.0] * (offset + len(voice) - len(track)))
        for i, v in enumerate(voice):
            track[offset + i] += v * gain
    return max((abs(v) for v in track), default=0.0)


def report(decoded, music, effects):
    problems = []
    print("music                loudness (LUFS)   peak (dBFS)")
    for f, loudness in music.items():
        print(f"  {f:18} {loudness:8.1f}        {db(peak(decoded[f])):8.1f}")
    spread = max(music.values()) - min(music.values())
    if spread > MUSIC_SPREAD_DB:
        problems.append(f"the music differs by {spread:.1f} dB in loudness")
    print("effect               loudness (LUFS)   over its music (dB)   peak (dBFS)")
    for label, (loudness, top) in effects.items():
        margin = loudness - music[HEARD_OVER[label]]
        print(f"  {label:18} {loudness:8.1f}        {margin:8.1f}              {db(top):8.1f}")
        if margin < EFFECTS[label][3]:
            problems.append(f"{label}: only {margin:.1f} dB over {HEARD_OVER[label]}")
    print("loudest moment                      peak bound (dBFS)")
    for name, piece, plays in MOMENTS:
        bound = peak(decoded[piece]) + timed_peak(decoded, plays)
        bound += sum(effects[p[0]][1] * p[1] for p in plays if len(p) == 2)
        print(f"  {name:33} {db(bound):8.2f}")
        if bound >= FULL_SCALE:
            problems.append(f"{name}: peaks add up to {db(bound):+.2f} dBFS, past full scale")
    return problems


def main():
    args = sys.argv[1:]
    web = "--web" in args
    args = [a for a in args if a != "--web"]
    root = args[0] if args else "."
    with tempfile.TemporaryDirectory() as work:
        problems = report(*measure(root, work, web))
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
