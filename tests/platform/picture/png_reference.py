#!/usr/bin/env python3
"""Reference pixels for the PNG test pictures in pngsuite/, made once from their raw samples.

For each NAME.png this writes NAME.rgba.z: the picture's straight RGBA, 8 bits a channel, row
by row, zlib-compressed. The samples are decoded here from the file itself (chunks, inflate,
row filters, Adam7 passes, bit unpacking), with nothing but zlib: 16-bit samples are rounded to
8 bits, grey levels below 8 bits are spread over 0..255, a tRNS grey level or colour is compared
with the samples at the file's own depth, a palette takes its tRNS alphas. gAMA, bKGD and sBIT
are not applied.

    python3 tests/platform/picture/png_reference.py
"""
import pathlib
import struct
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunks(data):
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    at = 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def unfilter(raw, at, columns, rows, bits_per_pixel):
    """The unfiltered rows of one pass starting at raw[at], and where the next pass starts."""
    stride = (columns * bits_per_pixel + 7) // 8
    bpp = max(1, bits_per_pixel // 8)
    out, prev = [], bytearray(stride)
    for _ in range(rows):
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 0xFF
        out.append(row)
        prev = row
    return out, at


def samples(row, count, depth):
    if depth == 8:
        return list(row[:count])
    if depth == 16:
        return [row[2 * i] << 8 | row[2 * i + 1] for i in range(count)]
    per_byte = 8 // depth
    return [(row[i // per_byte] >> (8 - depth * (i % per_byte + 1))) & ((1 << depth) - 1)
            for i in range(count)]


def to8(v, depth):
    # Rounded, as v * 255 / max to the nearest whole level.
    top = (1 << depth) - 1
    return (v * 255 + top // 2) // top


def reference(path):
    width = height = depth = colour = interlace = None
    palette, trns, idat = [], None, b''
    for kind, body in chunks(path.read_bytes()):
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'tRNS':
            trns = body
        elif kind == b'IDAT':
            idat += body
    raw = zlib.decompress(idat)
    channels = CHANNELS[colour]
    pixels = [[None] * width for _ in range(height)]
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    at = 0
    for x0, y0, dx, dy in passes:
        columns = (width - x0 + dx - 1) // dx if width > x0 else 0
        rows = (height - y0 + dy - 1) // dy if height > y0 else 0
        if columns == 0 or rows == 0:
            continue
        unfiltered, at = unfilter(raw, at, columns, rows, channels * depth)
        for r, row in enumerate(unfiltered):
            values = samples(row, columns * channels, depth)
            for c in range(columns):
                pixels[y0 + r * dy][x0 + c * dx] = values[c * channels:(c + 1) * channels]
    out = bytearray()
    for row in pixels:
        for s in row:
            if colour == 3:
                r, g, b = palette[s[0]]
                a = trns[s[0]] if trns is not None and s[0] < len(trns) else 255
            elif colour in (0, 4):
                r = g = b = to8(s[0], depth)
                a = to8(s[1], depth) if colour == 4 else 255
                if colour == 0 and trns is not None and s[0] == struct.unpack('>H', trns[:2])[0]:
                    a = 0
            else:
                r, g, b = (to8(v, depth) for v in s[:3])
                a = to8(s[3], depth) if colour == 6 else 255
                if colour == 2 and trns is not None and tuple(s[:3]) == struct.unpack('>HHH', trns[:6]):
                    a = 0
            out += bytes((r, g, b, a))
    return width, height, bytes(out)


def main():
    folder = pathlib.Path(__file__).resolve().parent / 'pngsuite'
    for path in sorted(folder.glob('*.png')):
        width, height, rgba = reference(path)
        assert len(rgba) == width * height * 4
        path.with_suffix('.rgba.z').write_bytes(zlib.compress(rgba, 9))
        clear = sum(1 for i in range(3, len(rgba), 4) if rgba[i] == 0)
        print(f'{path.name}: {width} x {height}, {clear} clear')


if __name__ == '__main__':
    main()
