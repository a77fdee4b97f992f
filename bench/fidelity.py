#!/usr/bin/python3
"""Compares Vantelo's export of a converted icon with rsvg-convert rendering the SVG itself.
For each size, prints the share of pixels (premultiplied RGBA) where some channel differs by
more than 8 of 255. Icon sizes are rendered square; a launch size is rendered as the square
that covers it and cut in the middle, offsets rounded half to even as the converter does.
Three references, one line each: rsvg-convert at the size itself; the same library with curves
flattened to 0.001 pixel (svg_exact, built from svg_exact.cpp; rsvg-convert flattens curves by
chords of up to 0.1 pixel, which run inside convex edges and make its own fills measurably
smaller); and rsvg-convert at up to 8 times the size (at most 4096 px) averaged down in
premultiplied space, which also blends the edges that two shapes share as one.
Usage: fidelity.py ICON.svg VANTELO_OUT_DIR "W H;W H;..." SVG_EXACT"""
import os
import subprocess
import sys
import tempfile
from PIL import Image, ImageChops

THRESHOLD = 8


def premultiplied(path):
    return Image.open(path).convert("RGBA").convert("RGBa")


def reference(svg, w, h, scratch, supersample, exact):
    side = max(w, h)
    factor = max(1, min(supersample, 4096 // side))
    out = os.path.join(scratch, f"{side}x{factor}{'e' if exact else ''}.png")
    if not os.path.exists(out):
        if exact:
            subprocess.run([exact, svg, str(side), out], check=True)
        else:
            subprocess.run(["rsvg-convert", "-w", str(side * factor), "-h", str(side * factor),
                            "-o", out, svg], check=True)
    image = premultiplied(out)
    if factor > 1:
        image = image.resize((side, side), Image.BOX)
    left, top = round((side - w) / 2), round((side - h) / 2)
    return image.crop((left, top, left + w, top + h))


def differing_share(a, b):
    assert a.size == b.size, (a.size, b.size)
    bands = ImageChops.difference(a, b).split()
    over = [band.point(lambda v: 255 if v > THRESHOLD else 0) for band in bands]
    mask = over[0]
    for band in over[1:]:
        mask = ImageChops.lighter(mask, band)
    return mask.histogram()[255] / (a.size[0] * a.size[1])


def main():
    svg, out_dir, sizes, exact = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as scratch:
        for supersample, renderer in ((1, None), (1, exact), (8, None)):
            shares = []
            for size in sizes.split(";"):
                w, h = (int(v) for v in size.split())
                ours = premultiplied(os.path.join(out_dir, f"{w} {h}.png"))
                shares.append(differing_share(
                    ours, reference(svg, w, h, scratch, supersample, renderer)))
            print(" ".join(f"{s:.4f}" for s in shares))


main()
