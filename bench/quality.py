#!/usr/bin/python3
"""How far each of Vantelo's resampling steps is from Pillow's Lanczos on the same input of
that step, in premultiplied grey levels (mean absolute difference over all channels):
the previous picture for the icons' Fit cascade, the source for each Cut.
Usage: quality.py ICON ICON_OUT "W H;W H;..." PHOTO LAUNCH_OUT "W H;..." """
import sys
from PIL import Image, ImageChops, ImageStat


def premultiplied(image):
    return image.convert("RGBA").convert("RGBa")


def mean_difference(a, b):
    assert a.size == b.size, (a.size, b.size)
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 4


def fit_reference(previous, w, h):
    pw, ph = previous.size
    factor = min(w / pw, h / ph)
    sw = min(max(round(pw * factor), 1), w)
    sh = min(max(round(ph * factor), 1), h)
    scaled = premultiplied(previous).resize((sw, sh), Image.LANCZOS)
    canvas = Image.new("RGBa", (w, h), (0, 0, 0, 0))
    canvas.paste(scaled, (round((w - sw) / 2), round((h - sh) / 2)))
    return canvas


def cut_reference(source, w, h):
    sw, sh = source.size
    ratio = sw / sh
    if w / h >= ratio:
        size = (w, round(w / ratio))
        offset = (0, round((size[1] - h) / 2))
    else:
        size = (round(h * ratio), h)
        offset = (round((size[0] - w) / 2), 0)
    scaled = premultiplied(source).resize(size, Image.LANCZOS)
    return scaled.crop((offset[0], offset[1], offset[0] + w, offset[1] + h))


def sizes(text):
    return [tuple(int(v) for v in s.split()) for s in text.split(";")]


def worst_step(out, size_text, reference):
    """The largest mean difference over one set's files; reference(w, h, previous file)."""
    worst, previous = (0, None), None
    for w, h in sizes(size_text):
        ours = Image.open(f"{out}/{w} {h}.png")
        # An opaque picture is written as RGB, any other as RGBA.
        assert ours.size == (w, h) and ours.mode in ("RGBA", "RGB"), (ours.size, ours.mode)
        d = mean_difference(premultiplied(ours), reference(w, h, previous))
        worst = max(worst, (d, f"{w} {h}"))
        previous = ours
    return worst


def main():
    icon, icon_out, icon_sizes, photo, launch_out, launch_sizes = sys.argv[1:7]
    icon_source, photo_source = Image.open(icon), Image.open(photo)
    worst = {
        # Each icon is made from the one before it, the first from the source.
        "icons": worst_step(icon_out, icon_sizes,
                            lambda w, h, previous: fit_reference(previous or icon_source, w, h)),
        "launch": worst_step(launch_out, launch_sizes,
                             lambda w, h, previous: cut_reference(photo_source, w, h)),
    }
    for job, (d, size) in worst.items():
        print(f"{job}: every file its size and RGBA or RGB; largest mean difference from Pillow's "
              f"Lanczos {d:.2f} grey levels (at {size}; goal at most 2)")


main()
