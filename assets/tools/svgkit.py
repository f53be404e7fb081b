"""Small drawing vocabulary shared by every picture: outlines, rounded shapes, colours.

All coordinates are SVG user units with y growing downwards; one unit is one pixel of the
rendered PNG.
"""

import math
import random

INK = "#3a2618"  # The bold dark outline of every shape.
STROKE = 5


def mix(a, b, t):
    """Blends two #rrggbb colours; t = 0 gives a, t = 1 gives b."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(ca, cb))


def darker(c, t=0.25):
    return mix(c, "#000000", t)


def lighter(c, t=0.35):
    return mix(c, "#ffffff", t)


def f(v):
    """Formats a number compactly for SVG attributes."""
    s = "%.2f" % v
    return s.rstrip("0").rstrip(".") if "." in s else s


def style(fill, sw=STROKE, stroke=INK, extra=""):
    s = 'fill="%s"' % fill
    if sw:
        s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
            stroke, f(sw))
    else:
        s += ' stroke="none"'
    return s + ((" " + extra) if extra else "")


def rect(x, y, w, h, r, fill, sw=STROKE, stroke=INK, extra=""):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        f(x), f(y), f(w), f(h), f(r), style(fill, sw, stroke, extra))


def crect(cx, cy, w, h, r, fill, sw=STROKE, stroke=INK, extra=""):
    return rect(cx - w / 2, cy - h / 2, w, h, r, fill, sw, stroke, extra)


def circle(cx, cy, r, fill, sw=STROKE, stroke=INK, extra=""):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r),
                                                     style(fill, sw, stroke, extra))


def ellipse(cx, cy, rx, ry, fill, sw=STROKE, stroke=INK, extra=""):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(cx), f(cy), f(rx), f(ry),
                                                               style(fill, sw, stroke, extra))


def path(d, fill, sw=STROKE, stroke=INK, extra=""):
    return '<path d="%s" %s/>' % (d, style(fill, sw, stroke, extra))


def line(x1, y1, x2, y2, sw=STROKE, stroke=INK, extra=""):
    return '<path d="M%s %sL%s %s" fill="none" stroke="%s" stroke-width="%s" ' \
           'stroke-linecap="round" %s/>' % (f(x1), f(y1), f(x2), f(y2), stroke, f(sw), extra)


def poly(points, fill, sw=STROKE, stroke=INK, extra=""):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points) + " Z"
    return path(d, fill, sw, stroke, extra)


def group(body, transform="", extra=""):
    t = (' transform="%s"' % transform) if transform else ""
    e = (" " + extra) if extra else ""
    return "<g%s%s>%s</g>" % (t, e, body)


def blob(cx, cy, rx, ry, seed, points=9, wobble=0.28):
    """A smooth irregular closed path, for stains, rust and clouds."""
    rnd = random.Random(seed)
    pts = []
    for i in range(points):
        a = 2 * math.pi * i / points + rnd.uniform(-0.15, 0.15)
        k = 1 + rnd.uniform(-wobble, wobble)
        pts.append((cx + math.cos(a) * rx * k, cy + math.sin(a) * ry * k))
    # Catmull-Rom through the points, written as cubic Beziers.
    d = "M%s %s" % (f(pts[0][0]), f(pts[0][1]))
    n = len(pts)
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += " C%s %s %s %s %s %s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]),
                                      f(p2[1]))
    return d + " Z"


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def sparkle(cx, cy, r, fill="#ffffff"):
    """A four-pointed glint, the sign of something shiny."""
    pts = star(cx, cy, r, r * 0.28, 4, -90)
    return poly(pts, fill, 0)


def gear_path(cx, cy, r_out, r_in, teeth):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z"


def arc_path(cx, cy, r, a0, a1):
    """An open circular arc from angle a0 to a1 (degrees, clockwise from +x on screen)."""
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return "M%s %s A%s %s 0 %d %d %s %s" % (f(x0), f(y0), f(r), f(r), large, sweep, f(x1), f(y1))


PRESS_SHIFT = 5

# A darkening filter for pressed states; every picture may reference it.
PRESSED_DEFS = ('<filter id="pressed" x="0" y="0" width="1" height="1" '
                'color-interpolation-filters="sRGB"><feColorMatrix type="matrix" '
                'values="0.72 0 0 0 0  0 0.72 0 0 0  0 0 0.72 0 0  0 0 0 1 0"/></filter>')


def pressed(body):
    """The same drawing, darker and shifted down, so a held button reads as pushed in."""
    return group(group(body, extra='filter="url(#pressed)"'),
                 "translate(0 %d)" % PRESS_SHIFT)


def document(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s%s</defs>%s</svg>\n'
            % (w, h, w, h, PRESSED_DEFS, defs, body))
