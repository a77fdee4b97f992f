#!/usr/bin/python3
"""The benchmark's jobs done with Pillow, as a script would: icons (fit, centred on a
transparent square) or launch images (scaled to cover, cut centred), RGBA PNG at Pillow's
default compression. Usage: pillow_job.py icons|launch SOURCE OUT_DIR SIZE..."""
import sys
from PIL import Image, ImageOps

job, source, out = sys.argv[1], sys.argv[2], sys.argv[3]
sizes = [tuple(int(v) for v in s.split("x")) for s in sys.argv[4:]]
image = Image.open(source).convert("RGBA")
for w, h in sizes:
    if job == "icons":
        fitted = ImageOps.contain(image, (w, h), Image.LANCZOS)
        canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        canvas.paste(fitted, ((w - fitted.width) // 2, (h - fitted.height) // 2))
    else:
        canvas = ImageOps.fit(image, (w, h), Image.LANCZOS)
    canvas.save(f"{out}/{w} {h}.png")
