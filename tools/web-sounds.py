#!/usr/bin/env python3
"""Encodes the game's sounds for the page: each once, as the OGG Vorbis file sound/F.ogg for the
game's sound/F (the MIDI pieces rendered first), at the lowest rate tools/sound-levels.py --web
still accepts. Music: Vorbis's lowest quality (-1), mono at 22.05 kHz, a third of the bytes of
stereo at 44.1 kHz; its loudness and peaks stay within 0.1 and 1.3 dB of the source. Effects:
quality 4; at 3 and below the cue chime's high end, which makes it stand out over the music, thins
under the 3 dB it needs, and at 0 coding lifts the reload's peak past full scale in its loudest
moment. WEB_MUSIC and WEB_EFFECTS (oggenc options) override both, to try others.

Usage: web-sounds.py SOUND_DIR RENDERED_DIR OUT_DIR
  (RENDERED_DIR holds NAME.wav for each SOUND_DIR/NAME.mid, as tools/build-web renders them)
Prints each file's size and its peak before and after.
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

MUSIC = os.environ.get("WEB_MUSIC", "-q -1 --resample 22050 --downmix").split()
EFFECTS = os.environ.get("WEB_EFFECTS", "-q 4").split()


def peak(path):
    with wave.open(path, "rb") as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return max((abs(s) for s in data), default=0) / 32768


def encode(source, out, options, work):
    subprocess.run(["oggenc", "-Q", *options, "-o", out, source], check=True)
    decoded = os.path.join(work, "decoded.wav")
    subprocess.run(["oggdec", "--quiet", "-o", decoded, out], check=True)
    return peak(decoded)


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sound, rendered, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name in sorted(os.listdir(sound)):
            base, ext = os.path.splitext(name)
            target = os.path.join(out, name + ".ogg")
            if ext == ".mid":
                source, options = os.path.join(rendered, base + ".wav"), MUSIC
            elif ext == ".mp3":
                source, options = os.path.join(work, base + ".wav"), MUSIC
                subprocess.run(["lame", "--quiet", "--decode", os.path.join(sound, name), source],
                               check=True)
            elif ext == ".wav":
                source, options = os.path.join(sound, name), EFFECTS
            else:
                continue
            before = peak(source)
            after = encode(source, target, options, work)
            print(f"  {name + '.ogg':22} {os.path.getsize(target):7d} bytes, "
                  f"peak {db(before):6.1f} -> {db(after):6.1f} dBFS")


if __name__ == "__main__":
    main()
