"""A small anti-aliased painter for the suite's pictures.

Shapes are signed distance functions in pixels (negative inside); a pixel is
covered by the part of the one-pixel-wide band around the edge that lies
inside, which gives clean anti-aliased edges without supersampling. Colours
are straight (not premultiplied) RGBA with components 0..255 and alpha 0..1,
composited with "over". Everything is plain Python arithmetic, so the same
sources always give the same pixels.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_file import RGBA, write_png  # noqa: E402


class Shape:
    """A signed distance function with the box (x0, y0, x1, y1) that holds it."""

    def __init__(self, sdf, x0, y0, x1, y1):
        self.sdf = sdf
        self.box = (x0, y0, x1, y1)


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, cx - r, cy - r, cx + r, cy + r)


def ring(cx, cy, r, width):
    half = width / 2.0
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half,
                 cx - r - half, cy - r - half, cx + r + half, cy + r + half)


def rounded_box(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hw, hh = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return Shape(sdf, x0, y0, x1, y1)


def outline(shape, width):
    """The band of the given width along the inside of a shape's edge."""
    return Shape(lambda x, y: abs(shape.sdf(x, y) + width / 2.0) - width / 2.0, *shape.box)


def segment(ax, ay, bx, by, width):
    """A stroke with round caps from (ax, ay) to (bx, by)."""
    r = width / 2.0
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def sdf(x, y):
        t = min(max(((x - ax) * dx + (y - ay) * dy) / length2, 0.0), 1.0)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r

    return Shape(sdf, min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)


def polyline(points, width):
    return union(*(segment(*a, *b, width) for a, b in zip(points, points[1:])))


def arc(cx, cy, r, width, start, end):
    """A stroke along a circle from angle start to end (degrees, clockwise on
    the screen from the positive x axis), with round caps."""
    steps = max(2, int(abs(end - start) / 10) + 1)
    pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
            cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    return polyline(pts, width)


def polygon(points):
    """A filled simple polygon (points in order)."""
    n = len(points)

    def sdf(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = min(max((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0), 1.0)
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -d if inside else d

    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(sdf, min(xs), min(ys), max(xs), max(ys))


def union(*shapes):
    sdfs = [s.sdf for s in shapes]
    return Shape(lambda x, y: min(f(x, y) for f in sdfs),
                 min(s.box[0] for s in shapes), min(s.box[1] for s in shapes),
                 max(s.box[2] for s in shapes), max(s.box[3] for s in shapes))


def blur(shape, radius):
    """Soft coverage: the edge spread over `radius` pixels (for shadows and glows)."""
    return Shape(lambda x, y: shape.sdf(x, y) / radius, shape.box[0] - radius, shape.box[1] - radius,
                 shape.box[2] + radius, shape.box[3] + radius)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, shape, colour, alpha=1.0):
        """Composites `colour` ((r, g, b), or a function (x, y) -> (r, g, b, a))
        over the canvas wherever `shape` covers it, with the given opacity."""
        x0, y0, x1, y1 = shape.box
        x0, y0 = max(0, int(math.floor(x0 - 1))), max(0, int(math.floor(y0 - 1)))
        x1, y1 = min(self.width, int(math.ceil(x1 + 1))), min(self.height, int(math.ceil(y1 + 1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                cover = 0.5 - shape.sdf(x + 0.5, y + 0.5)
                if cover <= 0.0:
                    continue
                if callable(colour):
                    r, g, b, a = colour(x + 0.5, y + 0.5)
                else:
                    (r, g, b), a = colour, 1.0
                a *= min(cover, 1.0) * alpha
                self._over(y * self.width + x, r, g, b, a)

    def _over(self, i, r, g, b, a):
        p = self.px[i]
        out = a + p[3] * (1.0 - a)
        if out <= 0.0:
            return
        keep = p[3] * (1.0 - a)
        p[0] = (r * a + p[0] * keep) / out
        p[1] = (g * a + p[1] * keep) / out
        p[2] = (b * a + p[2] * keep) / out
        p[3] = out

    def save_png(self, path):
        """An 8-bit RGBA PNG; fully transparent pixels are stored as zeros."""
        rows = []
        for y in range(self.height):
            row = bytearray()
            for p in self.px[y * self.width:(y + 1) * self.width]:
                a = int(round(min(max(p[3], 0.0), 1.0) * 255))
                if a == 0:
                    row.extend(b"\0\0\0\0")
                else:
                    row.extend(int(round(min(max(c, 0.0), 255.0))) for c in p[:3])
                    row.append(a)
            rows.append(row)
        write_png(path, self.width, self.height, rows, RGBA)


def vertical(top, bottom, y0, y1):
    """A vertical gradient between two (r, g, b, a) colours from row y0 to y1."""
    def colour(x, y):
        t = min(max((y - y0) / float(y1 - y0), 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


def horizontal(left, right, x0, x1):
    def colour(x, y):
        t = min(max((x - x0) / float(x1 - x0), 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(left, right))
    return colour


def framed(width, height, radius, fill, edge, edge_alpha, edge_width=1.0):
    """A canvas filled by a rounded box of its size (`fill`, a colour or a
    gradient) with a fine edge half a pixel inside it."""
    c = Canvas(width, height)
    c.paint(rounded_box(0, 0, width, height, radius), fill)
    c.paint(outline(rounded_box(0.5, 0.5, width - 0.5, height - 0.5, radius), edge_width), edge, edge_alpha)
    return c


def fading_rule(c, x0, x1, y, colour):
    """A rule from x0 to x1 at y that fades in to its middle and out again."""
    mid = (x0 + x1) // 2
    c.paint(segment(x0, y, mid, y, 1.4), horizontal(colour + (0.0,), colour + (0.9,), x0, mid))
    c.paint(segment(mid, y, x1, y, 1.4), horizontal(colour + (0.9,), colour + (0.0,), mid, x1))


def mask_colour(mask, width, x0, y0, colour):
    """A colour function that takes its alpha from an 8-bit coverage mask of
    the given width placed with its top-left corner at (x0, y0)."""
    height = len(mask) // width

    def fn(x, y):
        mx, my = int(x - x0), int(y - y0)
        a = mask[my * width + mx] / 255.0 if 0 <= mx < width and 0 <= my < height else 0.0
        return colour + (a,)
    return fn


def save_bmp(canvas, path, background):
    """A 24-bit BMP of the canvas composited over an opaque background colour."""
    w, h = canvas.width, canvas.height
    pad = (4 - (w * 3) % 4) % 4
    rows = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        for p in canvas.px[y * w:(y + 1) * w]:
            a = min(max(p[3], 0.0), 1.0)
            rgb = [int(round(min(max(c * a + bg * (1.0 - a), 0.0), 255.0))) for c, bg in zip(p[:3], background)]
            rows.extend((rgb[2], rgb[1], rgb[0]))
        rows.extend(b"\0" * pad)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + bytes(rows))


def save_pictures(pictures, out, names=None):
    """Draws the pictures `names` (all by default) of `pictures`, a dict of
    file name to drawing function, into the folder `out`."""
    os.makedirs(out, exist_ok=True)
    for name in names or list(pictures):
        pictures[name]().save_png(os.path.join(out, name))


def draw_named(script, res, pictures):
    """The command line of a drawing script, OUTPUT_DIR [NAME...]: the named
    pictures, or all of them, into OUTPUT_DIR/`res`."""
    if len(sys.argv) < 2:
        sys.exit("usage: %s OUTPUT_DIR [NAME...]" % script)
    names = sys.argv[2:]
    unknown = [n for n in names if n not in pictures]
    if unknown:
        sys.exit("%s: no picture named %s" % (script, ", ".join(unknown)))
    save_pictures(pictures, os.path.join(sys.argv[1], res), names)
