#!/usr/bin/python3
"""Writes a PNG decompression bomb: W x H transparent RGBA pixels deflated at the highest level
(about a thousandfold), the kind of file the picture loader must refuse before inflating it.
Usage: png_bomb.py W H OUT.png"""
import struct
import sys
import zlib

w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


row = b"\0" * (1 + 4 * w)
deflate = zlib.compressobj(9)
data = b"".join(deflate.compress(row) for _ in range(h)) + deflate.flush()
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))
