#!/usr/bin/python3
"""Converts a flat-colour SVG icon into an equivalent drawing of component text, built like the
program's sample drawing: a root layout of the view box's size, a view box aligned Fit, and one
TPath per filled shape, aligned Scale.

Paths, rectangles, circles, ellipses, polygons and polylines are read, with nested transforms
(applied to the points), arcs (as cubic segments), fill, fill-opacity, opacity (multiplied down
the groups) and fill-rule. Outlines are filled even-odd; a nonzero shape whose figures all turn
the same way is written as one TPath per figure, so that overlapping figures stay filled.
Strokes, gradients, masks and text are not converted.

By default each TPath is placed at its outline's box and stretched into it. With --pinned each
TPath covers the whole view box and pins its frame with points that draw nothing, a MoveTo at the
view box's top-left corner (then Close) and one at its bottom-right corner, as icon converters
write them.
Usage: svg_to_drawing.py [--pinned] ICON.svg > drawing.txt   (or --paths N for a synthetic large
drawing of N paths, made by repeating the icon's paths on a grid)"""
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET

MOVE, LINE, CURVE, CLOSE = 0, 1, 2, 3


def parse_path(d):
    tokens = re.findall(r"[MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    points, i = [], 0
    x = y = sx = sy = 0.0
    last_ctrl = None
    cmd = None

    def num():
        nonlocal i
        v = float(tokens[i])
        i += 1
        return v

    def flag():  # arc flags may be written without separators: "a1 1 0 013 4"
        nonlocal i
        t = tokens[i]
        if len(t) > 1 and t[0] in "01" and not t.startswith(("0.", "1.")):
            tokens[i] = t[1:]
            return int(t[0])
        i += 1
        return int(float(t))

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
        elif c == "A":
            rx, ry, angle = abs(num()), abs(num()), num()
            large, sweep = flag(), flag()
            ex, ey = ox + num(), oy + num()
            for c1, c2, end in arc_to_cubics((x, y), (ex, ey), rx, ry, angle, large, sweep):
                points += [(CURVE, *c1), (CURVE, *c2), (CURVE, *end)]
            x, y = ex, ey
            last_ctrl = None
        else:
            raise SystemExit(f"unsupported path command {cmd}")
    return points


def arc_to_cubics(p0, p1, rx, ry, angle, large, sweep):
    """The elliptical arc from p0 to p1 as cubic segments of at most a quarter turn each,
    following the SVG implementation notes (endpoint to centre parameterisation)."""
    if p0 == p1:
        return []
    if rx == 0 or ry == 0:
        return [(p0, p1, p1)]
    phi = math.radians(angle)
    cos_p, sin_p = math.cos(phi), math.sin(phi)
    dx, dy = (p0[0] - p1[0]) / 2, (p0[1] - p1[1]) / 2
    x1p, y1p = cos_p * dx + sin_p * dy, -sin_p * dx + cos_p * dy
    scale = (x1p / rx) ** 2 + (y1p / ry) ** 2
    if scale > 1:
        rx, ry = rx * math.sqrt(scale), ry * math.sqrt(scale)
    num_ = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p
    den = rx * rx * y1p * y1p + ry * ry * x1p * x1p
    coef = math.sqrt(max(0.0, num_ / den)) * (-1 if large == sweep else 1)
    cxp, cyp = coef * rx * y1p / ry, -coef * ry * x1p / rx
    cx = cos_p * cxp - sin_p * cyp + (p0[0] + p1[0]) / 2
    cy = sin_p * cxp + cos_p * cyp + (p0[1] + p1[1]) / 2

    def angle_of(ux, uy, vx, vy):
        a = math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)
        return a

    t1 = angle_of(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry)
    dt = angle_of((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    pieces = max(1, math.ceil(abs(dt) / (math.pi / 2) - 1e-9))
    step = dt / pieces
    k = 4 / 3 * math.tan(step / 4)

    def at(t):
        ex, ey = rx * math.cos(t), ry * math.sin(t)
        return cos_p * ex - sin_p * ey + cx, sin_p * ex + cos_p * ey + cy

    def d(t):
        ex, ey = -rx * math.sin(t), ry * math.cos(t)
        return cos_p * ex - sin_p * ey, sin_p * ex + cos_p * ey

    out = []
    for i in range(pieces):
        a, b = t1 + i * step, t1 + (i + 1) * step
        (ax, ay), (bx, by) = at(a), at(b)
        (dax, day), (dbx, dby) = d(a), d(b)
        end = p1 if i == pieces - 1 else (bx, by)
        out.append(((ax + k * dax, ay + k * day), (bx - k * dbx, by - k * dby), end))
    return out


def bounds(points):
    """The box that the program places an outline by: every point but Close records, the
    control points of curves included."""
    xs = [x for kind, x, _ in points if kind != CLOSE]
    ys = [y for kind, _, y in points if kind != CLOSE]
    return min(xs), min(ys), max(xs), max(ys)


NAMED = {"black": "000000", "white": "FFFFFF", "red": "FF0000", "green": "008000",
         "blue": "0000FF", "yellow": "FFFF00", "gray": "808080", "grey": "808080",
         "orange": "FFA500", "none": None}
INHERITED = ("fill", "fill-opacity", "fill-rule")


def attributes(element, inherited):
    """The element's presentation attributes and style, over what its groups gave it."""
    own = dict(inherited)
    for name in INHERITED + ("opacity", "transform", "stroke", "display", "visibility"):
        if element.get(name) is not None:
            own[name] = element.get(name).strip()
    for kv in element.get("style", "").split(";"):
        if ":" in kv:
            k, v = kv.split(":", 1)
            own[k.strip()] = v.strip()
    return own


def colour_of(style):
    """x + AARRGGBB, or None for no fill."""
    colour = style.get("fill", "#000000")
    if colour.lower() in NAMED:
        rgb = NAMED[colour.lower()]
    elif colour.startswith("#") and len(colour) == 4:
        rgb = "".join(ch * 2 for ch in colour[1:]).upper()
    elif colour.startswith("#") and len(colour) == 7:
        rgb = colour[1:].upper()
    else:
        raise SystemExit(f"unsupported fill {colour}")
    if rgb is None:
        return None
    alpha = float(style.get("fill-opacity", "1")) * style["group-opacity"]
    return f"x{round(max(0.0, min(1.0, alpha)) * 255):02X}{rgb}"


def parse_transform(text):
    """The transform attribute as a matrix (a, b, c, d, e, f)."""
    m = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(a) for a in re.findall(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", args)]
        if name == "matrix":
            t = tuple(v)
        elif name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate":
            a = math.radians(v[0])
            t = (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), 0, 0)
            if len(v) == 3:
                t = multiply(multiply((1, 0, 0, 1, v[1], v[2]), t), (1, 0, 0, 1, -v[1], -v[2]))
        elif name == "skewX":
            t = (1, 0, math.tan(math.radians(v[0])), 1, 0, 0)
        elif name == "skewY":
            t = (1, math.tan(math.radians(v[0])), 0, 1, 0, 0)
        else:
            raise SystemExit(f"unsupported transform {name}")
        m = multiply(m, t)
    return m


def multiply(m, n):
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2,
            a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def mapped(points, m):
    a, b, c, d, e, f = m
    return [(k, a * x + c * y + e, b * x + d * y + f) for k, x, y in points]


def shape_outline(tag, el):
    """The outline of a basic shape as path points, or None for an element that draws none."""
    f = lambda name, default=0.0: float(el.get(name, default))
    if tag == "path":
        return parse_path(el.get("d", ""))
    if tag == "rect":
        x, y, w, h = f("x"), f("y"), f("width"), f("height")
        rx, ry = el.get("rx"), el.get("ry")
        rx = float(rx if rx is not None else ry or 0)
        ry = float(ry if ry is not None else rx)
        rx, ry = min(rx, w / 2), min(ry, h / 2)
        if rx <= 0 or ry <= 0:
            return parse_path(f"M{x},{y}H{x + w}V{y + h}H{x}Z")
        return parse_path(f"M{x + rx},{y}H{x + w - rx}A{rx},{ry} 0 0 1 {x + w},{y + ry}"
                          f"V{y + h - ry}A{rx},{ry} 0 0 1 {x + w - rx},{y + h}H{x + rx}"
                          f"A{rx},{ry} 0 0 1 {x},{y + h - ry}V{y + ry}A{rx},{ry} 0 0 1 {x + rx},{y}Z")
    if tag in ("circle", "ellipse"):
        cx, cy = f("cx"), f("cy")
        rx = f("r") if tag == "circle" else f("rx")
        ry = f("r") if tag == "circle" else f("ry")
        return parse_path(f"M{cx + rx},{cy}A{rx},{ry} 0 0 1 {cx},{cy + ry}A{rx},{ry} 0 0 1 "
                          f"{cx - rx},{cy}A{rx},{ry} 0 0 1 {cx},{cy - ry}A{rx},{ry} 0 0 1 "
                          f"{cx + rx},{cy}Z")
    if tag in ("polygon", "polyline"):
        v = re.findall(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", el.get("points", ""))
        d = "M" + " ".join(v) + ("Z" if tag == "polygon" else "")
        return parse_path(d)
    return None


SKIPPED = {"defs", "clipPath", "mask", "linearGradient", "radialGradient", "symbol", "title",
           "desc", "metadata", "style", "filter", "pattern", "marker"}


def shapes_of(element, inherited, matrix, out):
    """Appends ("shape", points, colour, fill rule) for each filled shape below element, in
    order. A group with an opacity of its own around more than one shape becomes
    ("group", opacity, entries), drawn as a translucent layout that blends its shapes as one;
    a single shape takes the opacity into its colour."""
    tag = element.tag.split("}")[-1]
    if tag in SKIPPED:
        return
    style = attributes(element, inherited)
    if style.get("display") == "none" or style.get("visibility") == "hidden":
        return
    opacity = float(style.pop("opacity", 1))
    matrix = multiply(matrix, parse_transform(style.pop("transform", "")))
    outline = shape_outline(tag, element)
    inner = []
    style["group-opacity"] = inherited.get("group-opacity", 1.0)
    if outline:
        style["group-opacity"] *= opacity
        colour = colour_of(style)
        if colour is not None:
            out.append(("shape", mapped(outline, matrix), colour, style.get("fill-rule", "nonzero")))
        return
    passed = {k: v for k, v in style.items() if k in INHERITED}
    passed["group-opacity"] = 1.0
    for child in element:
        shapes_of(child, passed, matrix, inner)
    group_opacity = style["group-opacity"] * opacity
    if group_opacity < 1 and len(inner) > 1:
        out.append(("group", group_opacity, inner))
    else:
        out += [with_opacity(e, group_opacity) for e in inner]


def with_opacity(entry, opacity):
    if opacity == 1:
        return entry
    if entry[0] == "group":
        return ("group", entry[1] * opacity, entry[2])
    _, points, colour, rule = entry
    alpha = round(int(colour[1:3], 16) * opacity)
    return ("shape", points, f"x{alpha:02X}{colour[3:]}", rule)


def moved(entry, m):
    if entry[0] == "group":
        return ("group", entry[1], [moved(e, m) for e in entry[2]])
    return ("shape", mapped(entry[1], m), entry[2], entry[3])


def flat(entries):
    """The shapes of entries, groups dissolved into their shapes' colours."""
    for entry in entries:
        if entry[0] == "group":
            yield from flat([with_opacity(e, entry[1]) for e in entry[2]])
        else:
            yield entry


def figures(points):
    """The points split into figures, each from its MoveTo."""
    out = []
    for p in points:
        if p[0] == MOVE or not out:
            out.append([])
        out[-1].append(p)
    return out


def turning(figure):
    """Twice the signed area of a figure's polygon of points (curves by their control points)."""
    xy = [(x, y) for _, x, y in figure]
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(xy, xy[1:] + xy[:1]))


def even_odd_parts(points, rule):
    """Outlines that, each filled even-odd, cover what points cover under rule."""
    if rule == "evenodd":
        return [points]
    parts = figures(points)
    signs = {turning(f) > 0 for f in parts if abs(turning(f)) > 1e-9}
    return parts if len(parts) > 1 and len(signs) == 1 else [points]


def number(v):
    return f"{v:.17f}"


def group_text(opacity, frame, indent, children):
    fw, fh = frame[2], frame[3]
    pad = " " * indent
    return ([f"{pad}object TLayout", f"{pad}  Align = Scale", f"{pad}  HitTest = False",
             f"{pad}  Opacity = {number(opacity)}", f"{pad}  Size.Width = {number(fw)}",
             f"{pad}  Size.Height = {number(fh)}", f"{pad}  Size.PlatformDefault = False"]
            + children + [f"{pad}end"])


def entries_text(entries, frame, pinned, indent):
    out = []
    for entry in entries:
        if entry[0] == "group":
            out += group_text(entry[1], frame, indent,
                              entries_text(entry[2], frame, pinned, indent + 2))
            continue
        _, points, colour, rule = entry
        for part in even_odd_parts(points, rule):
            out += shape_text(part, colour, frame=frame if pinned else None, indent=indent)
    return out


def shape_text(points, colour, dx=0.0, dy=0.0, frame=None, indent=4):
    points = [(k, x + dx, y + dy) for k, x, y in points]
    if frame:  # the view box's corners, pinned by points that draw nothing
        fx, fy, fw, fh = frame
        points = [(MOVE, fx, fy), (CLOSE, fx, fy), (MOVE, fx + fw, fy + fh)] + points
        x0, y0, x1, y1 = 0.0, 0.0, fw, fh
    else:
        x0, y0, x1, y1 = bounds(points)
    blob = struct.pack("<i", len(points)) + b"".join(
        struct.pack("<Iff", k, x, y) for k, x, y in points)
    hexes = blob.hex().upper()
    lines = [hexes[i:i + 64] for i in range(0, len(hexes), 64)]
    out = ["object TPath", "  Align = Scale", "  Data.Path = {"]
    out += ["    " + line for line in lines[:-1]]
    out += ["    " + lines[-1] + "}"]
    out += [f"  Fill.Color = {colour}", "  Locked = True", "  HitTest = False",
            f"  Position.X = {number(x0)}", f"  Position.Y = {number(y0)}",
            f"  Size.Width = {number(x1 - x0)}", f"  Size.Height = {number(y1 - y0)}",
            "  Size.PlatformDefault = False", "  Stroke.Kind = None", "  WrapMode = Stretch",
            "end"]
    return [" " * indent + line for line in out]


def main():
    args = sys.argv[1:]
    copies = 1
    pinned = False
    if args[0] == "--pinned":
        pinned, args = True, args[1:]
    if args[0] == "--paths":
        copies, args = int(args[1]), args[2:]
    root = ET.parse(args[0]).getroot()
    vb = [float(v) for v in root.get("viewBox", "0 0 {} {}".format(
        re.sub("px$", "", root.get("width", "100")),
        re.sub("px$", "", root.get("height", "100")))).replace(",", " ").split()]
    found = []
    shapes_of(root, {}, (1.0, 0.0, 0.0, 1.0, 0.0, 0.0), found)
    frame = (0.0, 0.0, vb[2], vb[3])
    side = 1
    if copies > 1:  # a grid of the icon, enough cells for the paths asked for
        shapes = [(part, colour) for _, points, colour, rule in flat(found)
                  for part in even_odd_parts(points, rule)]
        side = math.ceil(math.sqrt(math.ceil(copies / len(shapes))))
    w, h = vb[2] * side, vb[3] * side
    out = ["object FVectorContainer: TLayout", f"  Size.Width = {number(w)}",
           f"  Size.Height = {number(h)}", "  Size.PlatformDefault = False",
           "  object FViewBox: TLayout", "    Align = Fit", "    Locked = True",
           f"    Size.Width = {number(w)}", f"    Size.Height = {number(h)}",
           "    Size.PlatformDefault = False"]
    if copies == 1:
        shift = (1, 0, 0, 1, -vb[0], -vb[1])
        out += entries_text([moved(e, shift) for e in found], frame, pinned, 4)
    count = 0
    for cell in range(side * side if copies > 1 else 0):
        for points, colour in shapes:
            if count >= copies:
                break
            dx = (cell % side) * vb[2] - vb[0]
            dy = (cell // side) * vb[3] - vb[1]
            out += shape_text(points, colour, dx, dy)
            count += 1
    out += ["  end", "end"]
    print("\n".join(out))


main()
