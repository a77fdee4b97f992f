#!/usr/bin/env python3
"""Checks that two output trees hold the same pictures: every PNG file of the first has a twin
of the same path in the second, and both decode (Pillow) to the same RGBA pixels. Each file's
image data is also inflated by Python's zlib, which checks the stream's checksum. Prints the
files compared, those that differ, and the PNG bytes of each tree.
  bench/same_pixels.py BEFORE AFTER   (status 1 when a file is missing, unreadable or differs)
"""
import struct
import sys
import zlib
from pathlib import Path

import numpy
from PIL import Image


def inflate(path):
    """The file's image data, inflated by zlib (which checks the stream's Adler-32)."""
    data = path.read_bytes()
    at, idat = 8, bytearray()
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        if data[at + 4 : at + 8] == b"IDAT":
            idat += data[at + 8 : at + 8 + length]
        at += 12 + length
    return zlib.decompress(bytes(idat))


def pixels(path):
    with Image.open(path) as image:
        return numpy.asarray(image.convert("RGBA"))


def main(before, after):
    before, after = Path(before), Path(after)
    compared, bad = 0, []
    bytes_before = bytes_after = 0
    for a in sorted(before.rglob("*.png")):
        rel = a.relative_to(before)
        b = after / rel
        bytes_before += a.stat().st_size
        compared += 1
        if not b.exists():
            bad.append(f"{rel}: missing")
            continue
        bytes_after += b.stat().st_size
        try:
            inflate(b)
            if not numpy.array_equal(pixels(a), pixels(b)):
                bad.append(f"{rel}: pixels differ")
        except Exception as error:  # noqa: BLE001 - every failure is reported the same way
            bad.append(f"{rel}: {error}")
    extra = sorted(str(p.relative_to(after)) for p in after.rglob("*.png")
                   if not (before / p.relative_to(after)).exists())
    bad += [f"{p}: not in {before}" for p in extra]
    for line in bad:
        print(line)
    print(f"{compared} files compared, {len(bad)} differ; PNG bytes {bytes_before:,} before, "
          f"{bytes_after:,} after ({bytes_after / max(bytes_before, 1):.3f})")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
