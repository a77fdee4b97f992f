#!/usr/bin/python3
"""Measures how far two renderers' antialiased fills lie from exact area coverage, on polygons
whose coverage of each pixel can be computed exactly (each pixel's square clipped by the
polygon, its area taken). Straight edges only, so curve flattening plays no part: what remains
is the rasterizer's own coverage rule. Prints, per polygon and size, the largest difference in
alpha (of 255) and the number of pixels that differ by more than 8.
Usage: coverage_check.py VANTELO_EXPORT SVG_EXACT"""
import os
import subprocess
import sys
import tempfile
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FRAME = 64
POLYGONS = {  # in a 64 x 64 frame
    "hexagon top": [(32.149198, 4), (53.828884, 15.667538), (57, 42.8), (7, 42.8),
                    (10.171115, 15.667538)],
    "thin sliver": [(5, 10), (59, 13), (59, 14.2), (5, 11.5)],
    "turned square": [(32, 6.5), (57.5, 32), (32, 57.5), (6.5, 32)],
}
SIZES = (29, 48, 96)  # sizes of the icon set


def clip(points, inside, cross):
    out = []
    for i, b in enumerate(points):
        a = points[i - 1]
        if inside(b):
            if not inside(a):
                out.append(cross(a, b))
            out.append(b)
        elif inside(a):
            out.append(cross(a, b))
    return out


def cut(a, b, axis, at):
    t = (at - a[axis]) / (b[axis] - a[axis])
    return (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))


def coverage(points, x, y):
    for axis, at, keep_above in ((0, x, True), (0, x + 1, False), (1, y, True), (1, y + 1, False)):
        if not points:
            return 0.0
        points = clip(points,
                      lambda p: p[axis] >= at if keep_above else p[axis] <= at,
                      lambda a, b: cut(a, b, axis, at))
    if len(points) < 3:
        return 0.0
    return abs(sum(points[i - 1][0] * p[1] - p[0] * points[i - 1][1]
                   for i, p in enumerate(points))) / 2


def compare(png, points, side):
    alpha = Image.open(png).convert("RGBA").getchannel("A")
    scaled = [(px * side / FRAME, py * side / FRAME) for px, py in points]
    worst, over = 0.0, 0
    for y in range(side):
        for x in range(side):
            d = abs(alpha.getpixel((x, y)) - 255 * coverage(scaled, x, y))
            worst, over = max(worst, d), over + (d > 8)
    return f"{worst:.1f} / {over}"


def main():
    export, exact = sys.argv[1], sys.argv[2]
    print("| polygon | size | Vantelo: worst / pixels over 8 | svg_exact: worst / pixels over 8 |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for name, points in POLYGONS.items():
            d = " ".join(f"{'M' if i == 0 else 'L'} {x},{y}" for i, (x, y) in enumerate(points))
            svg = os.path.join(work, "shape.svg")
            with open(svg, "w") as f:
                f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{FRAME}" '
                        f'height="{FRAME}"><path d="{d} Z"/></svg>')
            drawing = os.path.join(work, "shape.txt")
            with open(drawing, "w") as f:
                subprocess.run(["/usr/bin/python3", os.path.join(HERE, "svg_to_drawing.py"),
                                "--pinned", svg], stdout=f, check=True)
            out = os.path.join(work, "out")
            os.makedirs(out, exist_ok=True)
            subprocess.run([export, "icons", drawing, out, "--quiet"], check=True)
            for side in SIZES:
                ours = os.path.join(out, f"{side} {side}.png")  # all three are icon sizes
                theirs = os.path.join(work, f"exact{side}.png")
                subprocess.run([exact, svg, str(side), theirs], check=True)
                print(f"| {name} | {side} | {compare(ours, points, side)} | "
                      f"{compare(theirs, points, side)} |")


main()
