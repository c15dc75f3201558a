#!/usr/bin/env python3
"""Tests of the PNG rewriter: rows filtered every way come out unfiltered with the same pixels,
the other chunks kept, and a file it cannot read left as it was.
Run: python3 tools/test_png_unfiltered.py
"""
import importlib.util
import os
import random
import struct
import sys
import tempfile
import unittest
import zlib

spec = importlib.util.spec_from_file_location(
    "png_unfiltered", os.path.join(os.path.dirname(os.path.abspath(__file__)), "png-unfiltered.py"))
tool = importlib.util.module_from_spec(spec)
spec.loader.exec_module(tool)


def filtered(kind, row, above, bpp):
    """The encoder's side of each filter, written out plainly (the tool only undoes them)."""
    out = bytearray()
    for i, byte in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = above[i]
        c = above[i - bpp] if i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, tool.paeth(a, b, c)][kind]
        out.append((byte - predictor) & 0xFF)
    return bytes(out)


def png_of(width, rows, colour, extra=b""):
    """A PNG whose row y is filtered with filter y % 5, split over two IDAT chunks."""
    bpp = tool.CHANNELS[colour]
    above, raw = bytes(width * bpp), b""
    for y, row in enumerate(rows):
        raw += bytes([y % 5]) + filtered(y % 5, row, above, bpp)
        above = row
    packed = zlib.compress(raw)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, colour, 0, 0, 0)
    half = len(packed) // 2
    return (tool.SIGNATURE + tool.chunk(b"IHDR", header) + extra +
            tool.chunk(b"IDAT", packed[:half]) + tool.chunk(b"IDAT", packed[half:]) +
            tool.chunk(b"IEND", b""))


class unfilteredTest(unittest.TestCase):
    def test_every_filter_undone_to_the_same_pixels(self):
        rng = random.Random(7)
        for colour, width in ((6, 5), (2, 7), (0, 3), (4, 4)):
            bpp = tool.CHANNELS[colour]
            rows = [bytes(rng.randrange(256) for _ in range(width * bpp)) for _ in range(11)]
            background = tool.chunk(b"bKGD", b"\0\1\0\2\0\3")
            out = tool.unfiltered(png_of(width, rows, colour, background))
            parts = tool.chunks(out)
            kinds = [kind for kind, _ in parts]
            self.assertEqual(kinds, [b"IHDR", b"bKGD", b"IDAT", b"IEND"], colour)
            raw = zlib.decompress(parts[2][1])
            stride = width * bpp + 1
            self.assertEqual([raw[y * stride] for y in range(len(rows))], [0] * len(rows))
            self.assertEqual([raw[y * stride + 1:(y + 1) * stride] for y in range(len(rows))],
                             rows, colour)
            self.assertEqual(tool.unfiltered(out), out)  # a second run changes nothing

    def test_a_file_it_cannot_read_is_left_alone(self):
        good = png_of(2, [bytes(8), bytes(range(8))], 6)
        for bad in (b"GIF89a", good[:40], good.replace(b"IHDR\0\0\0\2", b"IHDR\0\0\0\3")):
            with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as f:
                f.write(bad)
            try:
                self.assertEqual(tool.main([f.name]), 1)
                with open(f.name, "rb") as again:
                    self.assertEqual(again.read(), bad)
            finally:
                os.unlink(f.name)


if __name__ == "__main__":
    unittest.main()
