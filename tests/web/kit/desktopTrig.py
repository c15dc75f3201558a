#!/usr/bin/env python3
"""Writes a C++ header with the desktop C library's sine and cosine of every angle the game turns
(Python's math calls the C library), as the bits of each double, for the web kit's test build to
hold the page's trig:: values to. The counts and constants are read from app/trig.h, and the
radians are turned as it turns them.

Usage: desktopTrig.py app/trig.h OUTPUT
"""
import math
import re
import struct
import sys


def constants(header):
    text = open(header).read()
    return {name: float(value) for name, value in
            re.findall(r"constexpr (?:double|int) (\w+) = ([0-9.]+);", text)}


def main():
    c = constants(sys.argv[1])
    ways = [
        ("flightSin", c["flightDegrees"], lambda d: d * c["pi"] / 180, math.sin),
        ("flightCos", c["flightDegrees"], lambda d: d * c["pi"] / 180, math.cos),
        ("spreadSin", c["spreadDegrees"], lambda d: d * c["radiansPerDegree"], math.sin),
        ("spreadCos", c["spreadDegrees"], lambda d: d * c["radiansPerDegree"], math.cos),
        ("hopSin", c["hopFrames"], lambda k: k * c["hopAngleFactor"] / 180, math.sin),
    ]
    out = ["// Made by tests/web/kit/desktopTrig.py at build time: the desktop C library's values.",
           "#pragma once", "#include <cstdint>", "namespace desktop_trig {"]
    for name, count, radians, f in ways:
        bits = [struct.unpack("<Q", struct.pack("<d", f(radians(float(at)))))[0]
                for at in range(int(count))]
        out.append(f"constexpr std::uint64_t {name}[{len(bits)}] = {{")
        out.extend(f"    0x{b:016x}ull," for b in bits)
        out.append("};")
    out.append("}  // namespace desktop_trig")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
