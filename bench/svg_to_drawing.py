#!/usr/bin/python3
"""Converts a plain SVG icon (filled paths with solid colours, no transforms) into an equivalent
drawing of component text, built like the program's sample drawing: a root layout of the view
box's size, a view box aligned Fit, and one TPath per SVG path, aligned Scale, placed at its
outline's box and stretched into it (so it lands exactly where the SVG draws it).
Usage: svg_to_drawing.py ICON.svg > drawing.txt   (or --paths N for a synthetic large drawing
of N paths, made by repeating the icon's paths on a grid)"""
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET

MOVE, LINE, CURVE, CLOSE = 0, 1, 2, 3


def parse_path(d):
    tokens = re.findall(r"[MmLlHhVvCcSsQqTtZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    points, i = [], 0
    x = y = sx = sy = 0.0
    last_ctrl = None
    cmd = None

    def num():
        nonlocal i
        v = float(tokens[i])
        i += 1
        return v

    while i < len(tokens):
        if re.match(r"[A-Za-z]", tokens[i]):
            cmd = tokens[i]
            i += 1
            if cmd in "Zz":
                points.append((CLOSE, sx, sy))
                x, y = sx, sy
                last_ctrl = None
                continue
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            x, y = ox + num(), oy + num()
            sx, sy = x, y
            points.append((MOVE, x, y))
            cmd = "l" if rel else "L"  # further pairs are line segments
            last_ctrl = None
        elif c == "L":
            x, y = ox + num(), oy + num()
            points.append((LINE, x, y))
            last_ctrl = None
        elif c == "H":
            x = (x if rel else 0.0) + num()
            points.append((LINE, x, y))
            last_ctrl = None
        elif c == "V":
            y = (y if rel else 0.0) + num()
            points.append((LINE, x, y))
            last_ctrl = None
        elif c in "CS":
            if c == "C":
                x1, y1 = ox + num(), oy + num()
            else:
                x1, y1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            x2, y2 = ox + num(), oy + num()
            x, y = ox + num(), oy + num()
            points += [(CURVE, x1, y1), (CURVE, x2, y2), (CURVE, x, y)]
            last_ctrl = (x2, y2)
        elif c in "QT":
            if c == "Q":
                qx, qy = ox + num(), oy + num()
            else:
                qx, qy = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            ex, ey = ox + num(), oy + num()
            points += [(CURVE, x + 2 / 3 * (qx - x), y + 2 / 3 * (qy - y)),
                       (CURVE, ex + 2 / 3 * (qx - ex), ey + 2 / 3 * (qy - ey)), (CURVE, ex, ey)]
            x, y = ex, ey
            last_ctrl = (qx, qy)
        else:
            raise SystemExit(f"unsupported path command {cmd}")
    return points


def cubic_extremes(p0, p1, p2, p3):
    """Parameter values in (0, 1) where one coordinate of a cubic segment turns."""
    a = -p0 + 3 * p1 - 3 * p2 + p3
    b = 2 * (p0 - 2 * p1 + p2)
    c = p1 - p0
    ts = []
    if abs(a) < 1e-12:
        if abs(b) > 1e-12:
            ts.append(-c / b)
    else:
        disc = b * b - 4 * a * c
        if disc >= 0:
            r = math.sqrt(disc)
            ts += [(-b + r) / (2 * a), (-b - r) / (2 * a)]
    return [t for t in ts if 0 < t < 1]


def bounds(points):
    xs, ys = [], []
    cur = (0.0, 0.0)
    i = 0
    while i < len(points):
        kind, x, y = points[i]
        if kind == CURVE:
            (_, x1, y1), (_, x2, y2), (_, x3, y3) = points[i:i + 3]
            for axis, vals in ((0, (cur[0], x1, x2, x3)), (1, (cur[1], y1, y2, y3))):
                for t in cubic_extremes(*vals):
                    v = ((1 - t) ** 3 * vals[0] + 3 * (1 - t) ** 2 * t * vals[1]
                         + 3 * (1 - t) * t * t * vals[2] + t ** 3 * vals[3])
                    (xs if axis == 0 else ys).append(v)
            xs.append(x3)
            ys.append(y3)
            cur = (x3, y3)
            i += 3
            continue
        xs.append(x)
        ys.append(y)
        cur = (x, y)
        i += 1
    return min(xs), min(ys), max(xs), max(ys)


def fill_of(element):
    style = dict(kv.split(":", 1) for kv in element.get("style", "").split(";") if ":" in kv)
    colour = style.get("fill", element.get("fill", "#000000")).strip()
    opacity = float(style.get("fill-opacity", element.get("fill-opacity", "1")))
    if colour.startswith("#") and len(colour) == 4:
        colour = "#" + "".join(ch * 2 for ch in colour[1:])
    return f"x{round(opacity * 255):02X}{colour[1:].upper()}"


def number(v):
    return f"{v:.17f}"


def shape_text(points, colour, dx=0.0, dy=0.0):
    points = [(k, x + dx, y + dy) for k, x, y in points]
    x0, y0, x1, y1 = bounds(points)
    blob = struct.pack("<i", len(points)) + b"".join(
        struct.pack("<Iff", k, x, y) for k, x, y in points)
    hexes = blob.hex().upper()
    lines = [hexes[i:i + 64] for i in range(0, len(hexes), 64)]
    out = ["    object TPath", "      Align = Scale", "      Data.Path = {"]
    out += ["        " + line for line in lines[:-1]]
    out += ["        " + lines[-1] + "}"]
    out += [f"      Fill.Color = {colour}", "      Locked = True", "      HitTest = False",
            f"      Position.X = {number(x0)}", f"      Position.Y = {number(y0)}",
            f"      Size.Width = {number(x1 - x0)}", f"      Size.Height = {number(y1 - y0)}",
            "      Size.PlatformDefault = False", "      Stroke.Kind = None",
            "      WrapMode = Stretch", "    end"]
    return out


def main():
    args = sys.argv[1:]
    copies = 1
    if args[0] == "--paths":
        copies, args = int(args[1]), args[2:]
    root = ET.parse(args[0]).getroot()
    vb = [float(v) for v in root.get("viewBox", "0 0 {} {}".format(
        root.get("width", "100"), root.get("height", "100"))).replace(",", " ").split()]
    shapes = []
    for element in root.iter():
        if element.tag.split("}")[-1] == "path" and element.get("d"):
            shapes.append((parse_path(element.get("d")), fill_of(element)))
    side = 1
    if copies > 1:  # a grid of the icon, enough cells for the paths asked for
        side = math.ceil(math.sqrt(math.ceil(copies / len(shapes))))
    w, h = vb[2] * side, vb[3] * side
    out = ["object FVectorContainer: TLayout", f"  Size.Width = {number(w)}",
           f"  Size.Height = {number(h)}", "  Size.PlatformDefault = False",
           "  object FViewBox: TLayout", "    Align = Fit", "    Locked = True",
           f"    Size.Width = {number(w)}", f"    Size.Height = {number(h)}",
           "    Size.PlatformDefault = False"]
    count = 0
    for cell in range(side * side):
        for points, colour in shapes:
            if count >= copies and copies > 1:
                break
            dx = (cell % side) * vb[2] - vb[0]
            dy = (cell // side) * vb[3] - vb[1]
            out += shape_text(points, colour, dx, dy)
            count += 1
    out += ["  end", "end"]
    print("\n".join(out))


main()
