#!/usr/bin/env python3
"""What rsvg-convert makes of an SVG at each output size, placed as Vantelo places it.

  svg_reference.py commands SVG OUT_DIR ICON_SIZES LAUNCH_SIZES
      prints one rsvg-convert command per size (icons fitted and centred, launch images
      covered and cut centred), writing OUT_DIR/"W H.png"
  svg_reference.py compare REF_DIR VANTELO_DIR ICON_SIZES LAUNCH_SIZES
      compares the two folders file by file, premultiplied, and prints the largest difference
      of any channel and the pixels that differ by more than one step

SIZES are "W H" texts joined by ";", in list order. The geometry is the program's: a fitted
document has its limiting side exact and the other side and the offsets rounded (ties to
even); Cut scales the drawing's present proportions (what the size before left) to cover.
"""
import gzip
import re
import shlex
import sys
import xml.etree.ElementTree as ET

UNITS = {"": 1, "px": 1, "pt": 4 / 3, "pc": 16, "in": 96, "cm": 96 / 2.54, "mm": 96 / 25.4}


def natural_size(path):
    """Width and height in pixels, or the view box's where those are missing or relative."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    root = ET.fromstring(data)

    def length(text):
        m = re.fullmatch(r"\s*([-+0-9.eE]+)\s*([a-z]*)\s*", text or "")
        return float(m.group(1)) * UNITS[m.group(2)] if m and m.group(2) in UNITS else None

    w, h = length(root.get("width")), length(root.get("height"))
    box = [float(v) for v in re.split(r"[\s,]+", root.get("viewBox", "").strip()) if v]
    if w is None or h is None:
        if len(box) != 4:
            raise SystemExit(f"{path}: no size and no view box")
        bw, bh = box[2], box[3]
        w, h = (bw, bh) if w is None and h is None else (w or h * bw / bh, h or w * bh / bw)
    return w, h


def fitted(natural, width, height):
    nw, nh = natural
    factor = min(width / nw, height / nh)
    w = min(max(round(nw * factor), 1), width)
    h = min(max(round(nh * factor), 1), height)
    return round((width - w) / 2), round((height - h) / 2), w, h


def placements(natural, icon_sizes, launch_sizes):
    """(W, H, left, top, drawn width, drawn height) per file, in list order."""
    for w, h in icon_sizes:
        x, y, dw, dh = fitted(natural, w, h)
        yield w, h, x, y, dw, dh
    # Cut works on the control, which starts at the natural size (within the canvas).
    cw, ch = natural
    if max(cw, ch) > 8192:
        _, _, cw, ch = fitted(natural, 8192, 8192)
    for w, h in launch_sizes:
        ratio = cw / ch
        if w / h >= ratio:
            cw, ch = w, round(w / ratio)
            kx, ky = 0, round((ch - h) / 2)
        else:
            cw, ch = round(h * ratio), h
            kx, ky = round((cw - w) / 2), 0
        x, y, dw, dh = fitted(natural, cw, ch)
        yield w, h, x - kx, y - ky, dw, dh


def sizes(text):
    return [tuple(int(v) for v in s.split()) for s in text.split(";") if s.strip()]


def commands(svg, out, icons, launch):
    for w, h, x, y, dw, dh in placements(natural_size(svg), sizes(icons), sizes(launch)):
        print(shlex.join(["rsvg-convert", "-w", str(dw), "-h", str(dh), "--page-width", str(w),
                          "--page-height", str(h), f"--left={x}", f"--top={y}", "-o",
                          f"{out}/{w} {h}.png", svg]))


def compare(ref, ours, icons, launch):
    from PIL import Image, ImageChops

    def premultiplied(path):
        # The premultiplied words, looked at as plain RGBA so that the differences are taken
        # between them as they are.
        image = Image.open(path).convert("RGBA").convert("RGBa")
        return Image.frombytes("RGBA", image.size, image.tobytes())

    worst, differing, files = 0, 0, 0
    for w, h in sizes(icons) + sizes(launch):
        a = premultiplied(f"{ref}/{w} {h}.png")
        b = premultiplied(f"{ours}/{w} {h}.png")
        if a.size != b.size:
            raise SystemExit(f"{w} {h}: {a.size} against {b.size}")
        diff = ImageChops.difference(a, b)
        worst = max([worst] + [high for _, high in diff.getextrema()])
        for band in diff.split():
            differing += sum(band.histogram()[2:])
        files += 1
    print(f"{files} files, largest difference {worst}/255, "
          f"{differing} channel values off by more than 1")
    return 0 if worst <= 1 else 1


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "commands":
        commands(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] == "compare":
        sys.exit(compare(*sys.argv[2:]))
    else:
        sys.exit(__doc__)
