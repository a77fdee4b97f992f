#!/usr/bin/env python3
"""The sRGB pixels that colour_space_test.cpp expects, computed once from the colour spaces'
definitions (primaries and white point in CIE xy, transfer curves), with nothing but python3.

    python3 tests/platform/picture/colour_reference.py
"""

D65 = (0.3127, 0.3290)
SPACES = {
    # primaries red, green, blue; the curve from encoded value to linear light
    'AdobeRgb': (((0.64, 0.33), (0.21, 0.71), (0.15, 0.06)), lambda v: v ** (563 / 256)),
    'DisplayP3': (((0.680, 0.320), (0.265, 0.690), (0.150, 0.060)), None),
}
SRGB = ((0.64, 0.33), (0.30, 0.60), (0.15, 0.06))
COLOURS = [(200, 100, 50), (255, 0, 0), (0, 255, 0), (128, 128, 128), (30, 60, 220)]


def srgb_to_linear(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def linear_to_srgb(v):
    v = min(max(v, 0.0), 1.0)
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def xyz(xy):
    x, y = xy
    return [x / y, 1.0, (1 - x - y) / y]


def inverse(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def times(m, v):
    return [sum(m[r][k] * v[k] for k in range(3)) for r in range(3)]


def to_xyz(primaries):
    # Columns are the primaries' XYZ, scaled so that white (1, 1, 1) is D65.
    columns = [xyz(p) for p in primaries]
    m = [[columns[c][r] for c in range(3)] for r in range(3)]
    s = times(inverse(m), xyz(D65))
    return [[m[r][c] * s[c] for c in range(3)] for r in range(3)]


def main():
    from_xyz = inverse(to_xyz(SRGB))
    for name, (primaries, curve) in SPACES.items():
        curve = curve or srgb_to_linear
        m = to_xyz(primaries)
        for colour in COLOURS:
            linear = [curve(v / 255) for v in colour]
            out = times(from_xyz, times(m, linear))
            print(name, colour, tuple(round(linear_to_srgb(v) * 255) for v in out))


if __name__ == '__main__':
    main()
