#!/usr/bin/env python3
"""Tests of the note notation compiler: notes, errors, bar checks and the MIDI it writes.
Run: python3 tools/test_notes2midi.py
"""
import os
import struct
import sys
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import notes2midi as n2m  # noqa: E402


def events_of(track_data):
    """Decodes one MTrk body into (absolute tick, status, data bytes) for channel messages."""
    out, tick, pos = [], 0, 0
    while pos < len(track_data):
        delta = 0
        while True:
            byte = track_data[pos]
            pos += 1
            delta = (delta << 7) | (byte & 0x7F)
            if byte < 0x80:
                break
        tick += delta
        status = track_data[pos]
        if status == 0xFF:
            length = track_data[pos + 2]
            pos += 3 + length
            continue
        size = 2 if status & 0xF0 == 0xC0 else 3
        out.append((tick, status, tuple(track_data[pos + 1:pos + size])))
        pos += size
    return out


def tracks_of(midi):
    pos, tracks = 14, []
    while pos < len(midi):
        (length,) = struct.unpack(">I", midi[pos + 4:pos + 8])
        tracks.append(midi[pos + 8:pos + 8 + length])
        pos += 8 + length
    return tracks


class TokenTest(unittest.TestCase):
    def test_notes_chords_rests_and_drums(self):
        cases = [
            ("c4/4", False, (Fraction(1, 4), [60], False)),
            ("c#4/8.", False, (Fraction(3, 16), [61], False)),
            ("bb3/12", False, (Fraction(1, 12), [58], False)),
            ("a-1/1", False, (Fraction(1), [9], False)),
            ("r/2", False, (Fraction(1, 2), [], False)),
            (">c4+e4+g4/1", False, (Fraction(1), [60, 64, 67], True)),
            ("kick+hat/8", True, (Fraction(1, 8), [36, 42], False)),
        ]
        for token, drums, want in cases:
            with self.subTest(token=token):
                self.assertEqual(n2m.parse_token(token, drums), want)

    def test_bad_tokens(self):
        cases = [("h4/4", False), ("c4/7", False), ("c4", False), ("kick/4", False),
                 ("a9/4", False), ("c4/4", True), ("c4/0", False)]
        for token, drums in cases:
            with self.subTest(token=token), self.assertRaises(n2m.NotationError):
                n2m.parse_token(token, drums)


PIECE = """
# two bars at 150; a comment, while c#4 below is a sharp
title Test
tempo 150
meter 4/4
pattern two
  | c#4/2 r/4 e4/4 |   # a trailing comment
end
track Lead program 80 channel 3 velocity 90 gate 0.5
  | >c4+g4/1 |
  two
end
track Drums channel 10
  | kick/4 snare/4 kick/4 snare/4 | kick/1 |
end
"""


class PieceTest(unittest.TestCase):
    def test_midi_holds_the_notes_at_their_ticks(self):
        piece = n2m.parse(PIECE)
        midi = n2m.to_midi(piece)
        self.assertEqual(midi[:4], b"MThd")
        self.assertEqual(struct.unpack(">HHH", midi[8:14]), (1, 3, 480))
        lead = [e for e in events_of(tracks_of(midi)[1]) if e[1] & 0xE0 == 0x80]
        self.assertEqual(lead, [
            (0, 0x92, (60, 115)), (0, 0x92, (67, 115)),          # accented chord, channel 3
            (960, 0x82, (60, 0)), (960, 0x82, (67, 0)),          # gate 0.5 of a whole note
            (1920, 0x92, (61, 90)), (2400, 0x82, (61, 0)),       # the sharp survived the comment
            (3360, 0x92, (64, 90)), (3600, 0x82, (64, 0)),
        ])
        drums = events_of(tracks_of(midi)[2])
        self.assertFalse(any(status & 0xF0 == 0xC0 for _, status, _ in drums))
        self.assertEqual([e[2][0] for e in drums if e[1] == 0x99], [36, 38, 36, 38, 36])

    def test_length_in_samples(self):
        # 2 bars of 4 quarters at 150: 8 x 0.4 s.
        self.assertEqual(n2m.parse(PIECE).length_samples(), 8 * 17640)

    def test_level_turns_every_track_volume_down(self):
        # 40 * log10 of the volume is the synthesizer's attenuation: -6 dB halves 100 to 71.
        for level, want in (("", 100), ("level 0\n", 100), ("level -6\n", 71),
                            ("level -200\n", 0), ("level 6\n", 127)):
            with self.subTest(level=level):
                body = f"tempo 120\n{level}track A volume 100\n  | c4/1 |\nend\n"
                controls = [e for e in events_of(tracks_of(n2m.to_midi(n2m.parse(body)))[1])
                            if e[1] & 0xF0 == 0xB0 and e[2][0] == 7]
                self.assertEqual(controls, [(0, 0xB0, (7, want))])

    def test_structural_errors(self):
        base = "tempo 120\nmeter 4/4\n"
        cases = {
            "short bar": "track A\n  | c4/4 c4/4 c4/4 |\nend\n",
            "tracks differ": "track A\n  | c4/1 |\nend\ntrack B\n  | c4/1 | c4/1 |\nend\n",
            "unknown pattern": "track A\n  verse\nend\n",
            "unclosed": "track A\n  | c4/1 |\n",
            "bad option": "track A colour 3\n  | c4/1 |\nend\n",
        }
        for label, body in cases.items():
            with self.subTest(label), self.assertRaises(n2m.NotationError):
                n2m.to_midi(n2m.parse(base + body))


class RepositoryPiecesTest(unittest.TestCase):
    def test_every_piece_compiles(self):
        folder = os.path.join(os.path.dirname(__file__), "..", "assets", "music")
        for name in sorted(os.listdir(folder)):
            with self.subTest(name), open(os.path.join(folder, name), encoding="utf-8") as f:
                self.assertGreater(len(n2m.to_midi(n2m.parse(f.read()))), 100)


if __name__ == "__main__":
    unittest.main()
