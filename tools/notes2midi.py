#!/usr/bin/env python3
"""Turns a piece written in the game's small note notation into a standard MIDI file (format 1).

Usage: notes2midi.py PIECE.txt OUT.mid
       notes2midi.py --length PIECE.txt     prints the piece's length in samples at 44.1 kHz

The notation (assets/music/*.txt):

    # a comment, to the end of the line
    title Title music
    tempo 150                  quarter notes per minute
    meter 4/4                  every bar is checked against it
    level -6                   dB the whole piece is turned down by (every track's volume)
    pattern groove             a named run of bars, to be played by tracks
      | kick+hat/8 hat/8 snare+hat/8 hat/8 kick+hat/8 kick+hat/8 snare+hat/8 hat/8 |
    end
    track Lead program 80 channel 1 volume 100 pan 64 velocity 90 gate 0.9
      | e5/8 g5/8 c6/4 b5/8 g5/8 e5/4 |   bars between bar lines, one or more on a line
      groove*2                          a pattern, played twice
    end

A note is a pitch and a length: c4 is middle C, sharps and flats as c#4 and bb3; the length /N
is 1/N of a whole note (/4 a quarter, /12 a triplet eighth) and a trailing dot makes it half as
long again (/4. is three eighths). Pitches joined by + sound together (c4+e4+g4/2); r is a rest;
a leading > accents the note. On channel 10 the pitches are drum names (see DRUMS).
Track options: program (General MIDI, 0-based), channel (1-16), volume, pan, velocity, gate
(the share of its length that a note sounds), reverb and chorus send levels, transpose.
Every track must be exactly as long as the others.
"""
import re
import struct
import sys
from fractions import Fraction

TICKS_PER_QUARTER = 480
SAMPLE_RATE = 44100
NOTE_OFFSETS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
DRUMS = {
    "kick": 36, "rim": 37, "snare": 38, "clap": 39, "hat": 42, "pedal": 44, "ohat": 46,
    "tom": 45, "htom": 50, "crash": 49, "ride": 51, "tamb": 54, "shaker": 70, "timp": 47,
}
TRACK_OPTIONS = {
    "program": 0, "channel": 1, "volume": 100, "pan": 64, "velocity": 90, "gate": 0.9,
    "reverb": 30, "chorus": 0, "transpose": 0,
}
TOKEN = re.compile(r"^(>?)([a-z0-9#+-]+)/(\d+)(\.?)$")
PITCH = re.compile(r"^([a-g])([#b]?)(-?\d)$")


class NotationError(Exception):
    pass


def parse_pitch(name, drums):
    if drums:
        if name not in DRUMS:
            raise NotationError(f"unknown drum '{name}'")
        return DRUMS[name]
    m = PITCH.match(name)
    if not m:
        raise NotationError(f"bad pitch '{name}'")
    letter, accidental, octave = m.groups()
    number = 12 * (int(octave) + 1) + NOTE_OFFSETS[letter] + {"": 0, "#": 1, "b": -1}[accidental]
    if not 0 <= number <= 127:
        raise NotationError(f"pitch '{name}' out of range")
    return number


def parse_token(token, drums):
    """One note, chord or rest -> (length as a fraction of a whole note, pitches, accented)."""
    m = TOKEN.match(token)
    if not m:
        raise NotationError(f"bad note '{token}'")
    accent, pitches, divisor, dot = m.groups()
    if int(divisor) == 0 or (4 * TICKS_PER_QUARTER) % int(divisor):
        raise NotationError(f"length /{divisor} does not fit the tick grid")
    length = Fraction(1, int(divisor)) * (Fraction(3, 2) if dot else 1)
    if pitches == "r":
        return length, [], False
    return length, [parse_pitch(p, drums) for p in pitches.split("+")], bool(accent)


def split_bars(line):
    return [bar.split() for bar in line.strip().strip("|").split("|") if bar.strip()]


class Piece:
    def __init__(self):
        self.title = ""
        self.tempo = 120
        self.meter = (4, 4)
        self.level = 0.0
        self.patterns = {}
        self.tracks = []  # (options, list of bars)

    @property
    def bar_length(self):
        return Fraction(self.meter[0], self.meter[1])

    def bar_count(self):
        counts = {len(bars) for _, bars in self.tracks}
        if len(counts) != 1:
            raise NotationError(f"tracks differ in length: {sorted(counts)} bars")
        return counts.pop()

    def length_ticks(self):
        return int(self.bar_count() * self.bar_length * 4 * TICKS_PER_QUARTER)

    def length_samples(self):
        seconds = Fraction(self.length_ticks(), TICKS_PER_QUARTER) * Fraction(60, self.tempo)
        return int(seconds * SAMPLE_RATE)


def parse_options(words, line_no):
    options = dict(TRACK_OPTIONS)
    options["name"] = words[0] if words else "Track"
    pairs = words[1:]
    if len(pairs) % 2:
        raise NotationError(f"line {line_no}: track options come in name-value pairs")
    for key, value in zip(pairs[::2], pairs[1::2]):
        if key not in TRACK_OPTIONS:
            raise NotationError(f"line {line_no}: unknown track option '{key}'")
        options[key] = float(value) if key == "gate" else int(value)
    return options


def parse(text):
    piece = Piece()
    block = None  # ("pattern", name, bars) or ("track", options, bars)
    for line_no, raw in enumerate(text.splitlines(), 1):
        # "#" also writes a sharp: only a "#" that starts a word begins a comment.
        line = re.split(r"(?:^|\s)#", raw, maxsplit=1)[0].strip()
        if not line:
            continue
        words = line.split()
        try:
            if block is None:
                if words[0] == "title":
                    piece.title = line[len("title"):].strip()
                elif words[0] == "tempo":
                    piece.tempo = int(words[1])
                elif words[0] == "meter":
                    beats, unit = words[1].split("/")
                    piece.meter = (int(beats), int(unit))
                elif words[0] == "level":
                    piece.level = float(words[1])
                elif words[0] == "pattern":
                    block = ("pattern", words[1], [])
                elif words[0] == "track":
                    block = ("track", parse_options(words[1:], line_no), [])
                else:
                    raise NotationError(f"unexpected '{words[0]}'")
            elif words[0] == "end":
                kind, key, bars = block
                if kind == "pattern":
                    piece.patterns[key] = bars
                else:
                    piece.tracks.append((key, bars))
                block = None
            elif line.startswith("|"):
                block[2].extend(split_bars(line))
            else:
                for ref in words:
                    name, _, times = ref.partition("*")
                    if name not in piece.patterns:
                        raise NotationError(f"unknown pattern '{name}'")
                    block[2].extend(piece.patterns[name] * int(times or 1))
        except (NotationError, ValueError, IndexError) as error:
            raise NotationError(f"line {line_no}: {error}") from None
    if block is not None:
        raise NotationError(f"{block[0]} without 'end'")
    if not piece.tracks:
        raise NotationError("no tracks")
    return piece


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def chunk(kind, data):
    return kind + struct.pack(">I", len(data)) + data


def track_chunk(events, end_tick):
    """events: (tick, order, bytes); note-offs sort before note-ons of the same tick."""
    data = b""
    now = 0
    for tick, _, message in sorted(events, key=lambda e: (e[0], e[1])):
        data += var_len(tick - now) + message
        now = tick
    data += var_len(end_tick - now) + b"\xff\x2f\x00"
    return chunk(b"MTrk", data)


def meta_text(kind, text):
    raw = text.encode("ascii", "replace")
    return bytes([0xFF, kind]) + var_len(len(raw)) + raw


def conductor(piece, end_tick):
    tempo = 60_000_000 // piece.tempo
    beats, unit = piece.meter
    events = [
        (0, 0, meta_text(0x03, piece.title or "Zuvelo")),
        (0, 1, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
        (0, 2, bytes([0xFF, 0x58, 0x04, beats, unit.bit_length() - 1, 24, 8])),
    ]
    return track_chunk(events, end_tick)


def channel_volume(volume, level):
    """A track's volume (controller 7) turned by level dB. General MIDI synthesizers attenuate
    by 40 * log10(volume / 127) dB, so a level multiplies it by 10 ** (level / 40)."""
    return max(0, min(127, round(volume * 10 ** (level / 40))))


def instrument(piece, options, bars, end_tick):
    channel = options["channel"] - 1
    drums = channel == 9
    events = [(0, 0, meta_text(0x03, options["name"]))]
    if not drums:
        events.append((0, 1, bytes([0xC0 | channel, options["program"]])))
    controls = dict(options, volume=channel_volume(options["volume"], piece.level))
    for controller, key in ((7, "volume"), (10, "pan"), (91, "reverb"), (93, "chorus")):
        events.append((0, 2, bytes([0xB0 | channel, controller, controls[key]])))
    whole = 4 * TICKS_PER_QUARTER
    tick = 0
    for number, bar in enumerate(bars, 1):
        bar_start = tick
        for token in bar:
            length, pitches, accent = parse_token(token, drums)
            ticks = int(length * whole)
            sounding = max(1, int(ticks * options["gate"]))
            velocity = min(127, options["velocity"] + (25 if accent else 0))
            for pitch in pitches:
                pitch = pitch if drums else pitch + options["transpose"]
                events.append((tick, 4, bytes([0x90 | channel, pitch, velocity])))
                events.append((tick + sounding, 3, bytes([0x80 | channel, pitch, 0])))
            tick += ticks
        if Fraction(tick - bar_start, whole) != piece.bar_length:
            raise NotationError(f"track {options['name']}, bar {number}: "
                                f"{Fraction(tick - bar_start, whole)} instead of {piece.bar_length}")
    return track_chunk(events, end_tick)


def to_midi(piece):
    end_tick = piece.length_ticks()
    tracks = [conductor(piece, end_tick)]
    tracks += [instrument(piece, options, bars, end_tick) for options, bars in piece.tracks]
    header = chunk(b"MThd", struct.pack(">HHH", 1, len(tracks), TICKS_PER_QUARTER))
    return header + b"".join(tracks)


def main(args):
    try:
        if len(args) == 2 and args[0] == "--length":
            with open(args[1], encoding="utf-8") as source:
                print(parse(source.read()).length_samples())
        elif len(args) == 2:
            with open(args[0], encoding="utf-8") as source:
                midi = to_midi(parse(source.read()))
            with open(args[1], "wb") as out:
                out.write(midi)
        else:
            sys.exit(__doc__.split("\n\n")[1])
    except NotationError as error:
        sys.exit(f"{args[-2] if len(args) == 2 and args[0] != '--length' else args[-1]}: {error}")


if __name__ == "__main__":
    main(sys.argv[1:])
