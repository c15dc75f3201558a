#!/usr/bin/env python3
"""Checks the finished pictures and sounds: every file the game loads is there and decodes, the
pictures whose size the game relies on have it, the effects are short and click-free where the
game needs that, and the whole set stays small.
Usage: check-assets.py [ROOT]     (ROOT holds pic/ and sound/; default: the current folder)
       check-assets.py --drawn-larger   lists the pictures drawn larger than their files, with
                                        the scale, for tools/make-assets
"""
import os
import struct
import sys
import wave
import zlib

MAX_TOTAL_BYTES = 5 * 1024 * 1024
PICTURES = [
    "right", "1", "2", "3", "scoreScr", "char", "back", "aim1", "aim2", "aim3", "item1", "item2",
    "zu", "ve", "lo", "start", "go", "goko", "step", "once",
]
EFFECTS = ["aim1", "aim2", "reroad", "onepoint", "queCount1", "queCount2", "count", "clap"]
MUSIC = ["BGM.mp3", "scoreBGM.mid", "BGM.mid"]
# Sizes the game's layout depends on: the screen-sized layers, and the two controls that share
# one hit area (the size of step.png).
EXACT_SIZES = {"back": (800, 600), "scoreScr": (800, 600)}
# Pictures the game draws far larger than their files, and at what scale (the count-down over
# the field): each has a larger source of exactly that size in pic/large/, which the kits draw
# from instead, so that its edges stay sharp.
DRAWN_LARGER = {"1": 5, "2": 5, "3": 5, "go": 4}
# Effects replayed on a fixed beat must end before the next one starts.
MAX_SECONDS = {"count": 0.120, "aim1": 0.160}
EDGE_LIMIT = 64  # |sample| at either end of an effect: anything larger clicks
# The game plays these at volume 25 of 255 or less: mastered quieter, they would be lost. The
# others play at full volume and sit lower (tools/sound-levels.py sets the balance).
PLAYED_QUIETLY = {"aim1", "aim2", "onepoint", "queCount1", "queCount2"}


def png_size(data):
    """Walks the chunks, checks their CRCs, inflates the image data and sees every row
    unfiltered (tools/png-unfiltered.py: undoing filters was most of decoding at start-up);
    returns (w, h)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, size = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC in {kind!r}")
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
            depth, colour = body[8], body[9]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    raw = zlib.decompress(idat)
    if size is None:
        raise ValueError("no IHDR")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour, 4)
    stride = (size[0] * channels * depth + 7) // 8 + 1
    if any(raw[row * stride] != 0 for row in range(size[1])):
        raise ValueError("rows filtered: run tools/png-unfiltered.py on it")
    return size


def check_picture(path, name):
    width, height = png_size(open(path, "rb").read())
    want = EXACT_SIZES.get(name)
    if want and (width, height) != want:
        raise ValueError(f"{width}x{height}, the game stretches it over {want[0]}x{want[1]}")
    return width, height


def check_effect(path, name):
    with wave.open(path, "rb") as wav:
        if (wav.getframerate(), wav.getsampwidth()) != (44100, 2):
            raise ValueError("not 44.1 kHz 16-bit")
        count = wav.getnframes()
        samples = struct.unpack(f"<{count * wav.getnchannels()}h", wav.readframes(count))
    seconds = count / 44100
    if seconds > MAX_SECONDS.get(name, 5.0):
        raise ValueError(f"{seconds:.3f} s long")
    if abs(samples[0]) > EDGE_LIMIT or abs(samples[-1]) > EDGE_LIMIT:
        raise ValueError("does not start and end in silence")
    if name in PLAYED_QUIETLY and max(abs(s) for s in samples) < 0.5 * 32767:
        raise ValueError("peak below half scale: too quiet at the game's low volumes")


def check_music(path, name):
    data = open(path, "rb").read()
    if name.endswith(".mid"):
        if data[:4] != b"MThd" or b"MTrk" not in data:
            raise ValueError("not a standard MIDI file")
    elif not (data[:3] == b"ID3" or (data[0] == 0xFF and data[1] & 0xE0 == 0xE0)):
        raise ValueError("not an MP3 stream")


def main():
    if sys.argv[1:] == ["--drawn-larger"]:
        for name, scale in DRAWN_LARGER.items():
            print(name, scale)
        return
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    files = [(f"pic/{n}.png", n, check_picture) for n in PICTURES]
    files += [(f"sound/{n}.wav", n, check_effect) for n in EFFECTS]
    files += [(f"sound/{n}", n, check_music) for n in MUSIC]
    problems, total, sizes = [], 0, {}
    for relative, name, check in files:
        path = os.path.join(root, relative)
        try:
            sizes[name] = check(path, name)
            total += os.path.getsize(path)
        except (OSError, ValueError, EOFError, wave.Error, zlib.error, struct.error) as error:
            problems.append(f"{relative}: {error}")
    for name, scale in DRAWN_LARGER.items():
        relative = f"pic/large/{name}.png"
        path = os.path.join(root, relative)
        try:
            size = png_size(open(path, "rb").read())
            total += os.path.getsize(path)
        except (OSError, ValueError, zlib.error, struct.error) as error:
            problems.append(f"{relative}: {error}")
            continue
        want = tuple(side * scale for side in sizes.get(name, (0, 0)))
        if size != want:
            problems.append(f"{relative}: {size[0]}x{size[1]}, the game draws {name} at "
                            f"{want[0]}x{want[1]}")
    if "step" in sizes and "once" in sizes and sizes["step"] != sizes["once"]:
        problems.append("pic/once.png: not the size of pic/step.png, whose size is the hit area")
    if total > MAX_TOTAL_BYTES:
        problems.append(f"{total} bytes in all, more than {MAX_TOTAL_BYTES}")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{len(files)} files, {total} bytes: all present and decoding")


if __name__ == "__main__":
    main()
