#!/usr/bin/env python3
"""Rewrites PNG files in place with every row unfiltered (filter type 0) and the pixel data
deflated at zlib's highest level, the pixels and every other chunk unchanged. Undoing a row
filter was the largest part of decoding the game's pictures at start-up (libpng's Paeth and Up,
byte by byte); the flat colours of the game's vector art also pack smaller unfiltered.
Usage: png-unfiltered.py FILE...   (8-bit grey, RGB, grey+alpha or RGBA, not interlaced)
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def chunks(data):
    """(type, body) of each chunk, in order."""
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG file")
    pos, found = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        found.append((data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return found


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter_row(kind, row, above, bpp):
    """The row's bytes with its filter undone (above: the previous row, already undone)."""
    out = bytearray(row)
    if kind == 0:
        return out
    for i in range(len(out)):
        left = out[i - bpp] if i >= bpp else 0
        up = above[i]
        if kind == 1:
            out[i] = (out[i] + left) & 0xFF
        elif kind == 2:
            out[i] = (out[i] + up) & 0xFF
        elif kind == 3:
            out[i] = (out[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            upper_left = above[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + paeth(left, up, upper_left)) & 0xFF
        else:
            raise ValueError(f"unknown row filter {kind}")
    return out


def pixel_rows(header, idat):
    """The rows of the image as raw bytes, every filter undone."""
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError("only 8-bit, not interlaced, non-palette pictures")
    bpp = CHANNELS[colour]
    stride = width * bpp
    raw = zlib.decompress(idat)
    if len(raw) != height * (stride + 1):
        raise ValueError("pixel data of the wrong length")
    rows, above = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        above = unfilter_row(raw[start], raw[start + 1:start + 1 + stride], above, bpp)
        rows.append(bytes(above))
    return rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def unfiltered(data):
    """The file rewritten, or the same bytes when every row is already unfiltered."""
    parts = chunks(data)
    header = next(body for kind, body in parts if kind == b"IHDR")
    idat = b"".join(body for kind, body in parts if kind == b"IDAT")
    rows = pixel_rows(header, idat)
    packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    packed = packer.compress(b"".join(b"\0" + row for row in rows)) + packer.flush()
    out, placed = [SIGNATURE], False
    for kind, body in parts:
        if kind != b"IDAT":
            out.append(chunk(kind, body))
        elif not placed:
            out.append(chunk(b"IDAT", packed))
            placed = True
    result = b"".join(out)
    if pixel_rows(header, packed) != rows:  # never write a picture that would not be the same
        raise ValueError("the rewritten pixels differ")
    return result


def main(paths):
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        try:
            result = unfiltered(data)
        except (ValueError, zlib.error, StopIteration, struct.error) as e:
            print(f"png-unfiltered: {path}: {e}", file=sys.stderr)
            return 1
        with open(path, "wb") as f:
            f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
