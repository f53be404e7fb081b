"""The four workshop robots and the damage drawn over them.

Every robot shares one silhouette: the overlay fractions of the workshop frame, the polish
zones and the battery compartment are laid out around the same body, so only colours and
face details tell the robots apart.
"""

import math
import random

from svgkit import (INK, blob, circle, crect, darker, ellipse, group, lighter, line, mix, path,
                    poly, rect, sparkle, star)
import layout as L

W, H = L.ROBOT_W, L.ROBOT_H
AX = L.AXIS * W  # Body axis in pixels.

PALETTES = {
    1: {"body": "#f39a3a", "accent": "#ffd45c", "trim": "#c8622b", "eye": "#2f8fd8"},
    2: {"body": "#45b2a6", "accent": "#ffcf5a", "trim": "#2c8177", "eye": "#e9573f"},
    3: {"body": "#a982d8", "accent": "#ffb0c8", "trim": "#7a58b0", "eye": "#42b86a"},
    4: {"body": "#8cc453", "accent": "#ffe066", "trim": "#5e9a34", "eye": "#f08a24"},
}
METAL = "#cfc6ba"
GRIME = "#6f604f"
FACE = "#fdf1d6"


def P(fx, fy):
    return L.robot_point(fx, fy)


def mirror(x):
    return 2 * AX - x


def grimy(pal):
    return {k: mix(v, GRIME, 0.42) for k, v in pal.items()}


def hatch(pal, charged):
    """The battery hatch, closed: the station's lid with its window, over the fitted cell once
    the robot is charged (every station after the battery's), over the dark space before."""
    import art_tools as T  # The lid is a station prop; only the hatch needs it here.
    w, h = L.LID_W - 4, L.LID_H - 4
    hx, hy = P(*L.COMPARTMENT)
    inside = T.fitted_cell(w, h) if charged else rect((w - T.LID_WINDOW_W) / 2,
                                                      (h - T.LID_WINDOW_H) / 2, T.LID_WINDOW_W,
                                                      T.LID_WINDOW_H, 0, "#1d1712", 0)
    return group(inside + T.lid_frame(pal, w, h), "translate(%.1f %.1f)" % (hx - w / 2, hy - h / 2))


def robot_shapes(pal, metal, face, charged=True):
    """The robot's body, back to front, as (svg, silhouette) pairs."""
    out = []

    def add(svg, sil=None):
        out.append(svg)

    body, trim, accent = pal["body"], pal["trim"], pal["accent"]
    # Legs: thighs, knees, shins, boots.
    for cx in (0.347 * W, 0.622 * W):
        add(rect(cx - 39, 380, 78, 118, 18, metal))
        add(rect(cx - 44, 488, 88, 112, 22, body))
        add(rect(cx - 30, 500, 16, 80, 8, lighter(body, 0.3), 0))
        add(circle(cx, 492, 30, metal))
        add(circle(cx, 492, 10, darker(metal, 0.2), 3))
    for x0, x1 in ((0.22 * W, 0.47 * W), (0.5 * W, 0.75 * W)):
        add(path("M%.1f 636 L%.1f 636 Q%.1f 636 %.1f 622 L%.1f 606 Q%.1f 590 %.1f 590 "
                 "L%.1f 590 Q%.1f 590 %.1f 606 L%.1f 622 Q%.1f 636 %.1f 636 Z"
                 % (x0 + 14, x1 - 14, x1, x1, x1, x1, x1 - 24, x0 + 24, x0, x0, x0, x0, x0 + 14),
                 trim))
        add(rect(x0 + 14, 596, x1 - x0 - 28, 8, 4, lighter(trim, 0.35), 0))
    # Arms: upper arm, elbow cap and joint, gauntlet, cuff, claw hand.
    for side in (0, 1):
        mx = (lambda x: x) if side == 0 else mirror
        cx = mx(98)
        add(rect(cx - 44, 226, 88, 130, 22, metal))
        cap = mx(0.075 * W)
        add(circle(cap, 350, 30, trim))
        add(circle(cx, 350, 40, metal))
        add(circle(cx, 350, 14, darker(metal, 0.2), 3))
        add(poly([(mx(58), 362), (mx(138), 362), (mx(160), 446), (mx(36), 446)], body))
        add(rect(cx - 66, 415, 132, 38, 16, trim))
        add(rect(cx - 56, 421, 40, 8, 4, lighter(trim, 0.35), 0))
        for dx in (-26, 26):
            x = cx + dx
            add(path("M%.1f 520 Q%.1f 566 %.1f 570 Q%.1f 574 %.1f 560 Q%.1f 540 %.1f 520 Z"
                     % (x - 12, x - 14 + dx * 0.3, x + dx * 0.25, x + 12 + dx * 0.3,
                        x + 10 + dx * 0.2, x + 10, x + 12), metal))
        add(circle(cx + 2.6 * (1 if side == 0 else -1), 498, 42, metal))
    # Shoulder pads.
    for cx in (98, mirror(98)):
        add(circle(cx, 218, 58, body))
        add(path("M%.1f 190 A40 40 0 0 1 %.1f 178" % (cx - 34, cx + 10), "none", 8,
                 lighter(body, 0.45)))
    # Hips.
    add(rect(129, 318, 243, 78, 26, trim))
    add(rect(150, 330, 200, 10, 5, lighter(trim, 0.3), 0))
    # Chest with its dial socket, battery hatch and stripe.
    add(rect(134, 142, 233, 184, 34, body))
    add(rect(150, 154, 50, 12, 6, lighter(body, 0.4), 0))
    dx, dy = P(*L.CHEST_DIAL)
    add(circle(dx, dy, 44, darker(body, 0.18), 4))
    add(hatch(pal, charged))
    add(rect(146, 300, 209, 16, 8, accent, 3))
    # Neck, ears, head and face.
    add(rect(222, 124, 56, 26, 8, metal))
    for x in (158, 343):
        add(circle(x, 72, 17, trim))
    add(rect(160, 4, 181, 134, 44, body))
    add(rect(180, 22, 141, 100, 30, face))
    return out


def face_details(idx, pal, dirty):
    """Eyes and mouth; a dirty robot looks tired, a clean one smiles."""
    ey, ex = 60, 34
    eye = pal["eye"]
    s = ""
    for x in (AX - ex, AX + ex):
        if idx == 1:
            s += circle(x, ey, 17, "#2b211b", 4) + circle(x - 5, ey - 6, 5, "#ffffff", 0)
        elif idx == 2:
            s += rect(x - 16, ey - 14, 32, 28, 7, "#2b211b", 4) + \
                rect(x - 10, ey - 9, 8, 8, 2, "#ffffff", 0)
        elif idx == 3:
            s += ellipse(x, ey, 15, 19, eye, 4) + circle(x, ey + 2, 7, "#2b211b", 0) + \
                circle(x - 4, ey - 6, 4, "#ffffff", 0)
        else:
            s += ellipse(x, ey, 20, 15, "#ffffff", 4) + circle(x + 3, ey + 1, 8, "#2b211b", 0)
        if dirty:
            s += path("M%.1f %.1f L%.1f %.1f L%.1f %.1f Q%.1f %.1f %.1f %.1f Z"
                      % (x - 23, ey - 1, x - 23, ey - 26, x + 23, ey - 26, x + 23, ey - 1, x - 23,
                         ey - 1), mix(pal["body"], FACE, 0.3), 4)
    if idx == 3 and not dirty:
        s += line(AX - 60, 38, AX + 60, 38, 4, pal["trim"])
    if dirty:
        s += path("M%.1f 98 Q%.1f 92 %.1f 98 Q%.1f 104 %.1f 98" % (AX - 26, AX - 13, AX, AX + 13,
                                                                   AX + 26), "none", 5)
    else:
        s += path("M%.1f 92 Q%.1f 116 %.1f 92" % (AX - 28, AX, AX + 28), "#e8675a", 5)
        for x in (AX - 58, AX + 58):
            s += ellipse(x, 88, 11, 7, "#f6a29a", 0)
    return s


def screw_sockets(pal, clean):
    s = ""
    for n, (fx, fy) in L.SCREWS.items():
        x, y = P(fx, fy)
        s += circle(x, y, L.SCREW_HOLE + 6, darker(pal["body"], 0.35), 4)
        if clean:
            s += circle(x, y, L.SCREW_HOLE, METAL, 3)
            s += line(x - 7, y - 7, x + 7, y + 7, 4, darker(METAL, 0.45))
            s += sparkle(x - 5, y - 5, 5)
    return s


def grime(seed):
    rnd = random.Random(seed)
    s = ""
    spots = [(250, 80, 60, 30), (200, 230, 50, 40), (320, 280, 40, 30), (95, 300, 40, 60),
             (405, 420, 40, 40), (180, 560, 40, 30), (320, 540, 40, 40), (250, 360, 60, 20)]
    for i, (x, y, rx, ry) in enumerate(spots):
        s += path(blob(x + rnd.uniform(-8, 8), y + rnd.uniform(-8, 8), rx, ry, seed * 31 + i),
                  "#4a3b2d", 0, extra='opacity="0.22"')
    return s


def hole_mask():
    holes = "".join(circle(*P(fx, fy), L.SCREW_HOLE, "#000000", 0) for fx, fy in L.SCREWS.values())
    return ('<mask id="holes" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">'
            '<rect width="%d" height="%d" fill="#ffffff"/>%s</mask>' % (W, H, W, H, holes))


def robot(idx, state):
    """state: 'clean', 'dirty' (screw holes open, overlays added by the station) or 'select'."""
    base = PALETTES[idx]
    dirty = state != "clean"
    pal = grimy(base) if dirty else base
    metal = mix(METAL, GRIME, 0.42) if dirty else METAL
    face = mix(FACE, GRIME, 0.35) if dirty else FACE
    # Robots arrive without power (robot selection); the stations after the battery's show it.
    shapes = robot_shapes(pal, metal, face, charged=state != "select")
    body = "".join(shapes) + face_details(idx, pal, dirty)
    body += screw_sockets(pal, clean=not dirty)
    defs = ""
    if dirty:
        # Grime stays inside the body: the clip is the union of the body's own shapes.
        defs += '<clipPath id="sil">%s</clipPath>' % "".join(shapes)
        body += group(grime(idx), extra='clip-path="url(#sil)"')
    else:
        for x, y, r in ((175, 30, 13), (150, 170, 11), (330, 560, 9), (440, 250, 10)):
            body += sparkle(x, y, r)
    if state == "dirty":
        defs += hole_mask()
        body = group(body, extra='mask="url(#holes)"')
    if state == "select":
        body += baked_damage()
    return body, defs


def place(drawing, w, h, cx, cy, scale=1.0):
    return group(drawing, "translate(%.1f %.1f) scale(%.3f) translate(%.1f %.1f)"
                 % (cx, cy, scale, -w / 2, -h / 2))


def baked_damage():
    """The selection pictures show the robot as it arrives: every stain, dent, rust spot and
    screw already on it."""
    s = ""
    for n, (fx, fy) in L.SCREWS.items():
        s += place(screw(n), 40, 40, *P(fx, fy), scale=0.8)
    for i, (fx, fy) in enumerate(L.DENTS):
        s += place(dent(i + 1), 58, 52, *P(fx, fy))
    for i, (fx, fy) in enumerate(L.RUST):
        s += place(rust(i + 1), 58, 50, *P(fx, fy))
    for i, (fx, fy) in enumerate(L.DIRT):
        s += place(dirt(i + 1), 64, 56, *P(fx, fy))
    s += place(dial(False), L.DIAL_W, L.DIAL_H, *P(*L.CHEST_DIAL))
    return s


# Damage overlays and the chest dial, each drawn in its own small picture.

def dirt(i):
    s = path(blob(32, 28, 23, 19, 100 + i, 10, 0.25), "#3b2f25", 0, extra='opacity="0.9"')
    rnd = random.Random(i)
    for k in range(5):
        s += circle(32 + rnd.uniform(-24, 24), 28 + rnd.uniform(-20, 20), rnd.uniform(2, 3.5),
                    "#3b2f25", 0, extra='opacity="0.85"')
    s += path(blob(26, 22, 9, 6, 200 + i, 7, 0.3), "#5a4a3b", 0, extra='opacity="0.8"')
    return s


def rust(i):
    s = path(blob(29, 25, 21, 17, 300 + i, 9, 0.28), "#b8552a", 3, "#7c3417")
    s += path(blob(26, 23, 13, 10, 400 + i, 7, 0.35), "#d9793a", 0)
    rnd = random.Random(50 + i)
    for k in range(6):
        s += circle(29 + rnd.uniform(-17, 17), 25 + rnd.uniform(-13, 13), rnd.uniform(1.8, 3.5),
                    "#7c3417", 0)
    return s


def dent(i):
    """A knocked-in hollow: a dark crease below, a bright lip above, cracks running out."""
    rnd = random.Random(700 + i)
    s = path(blob(29, 26, 24, 20, 500 + i, 8, 0.16), "#7d7268", 4)
    s += path(blob(30, 28, 17, 14, 600 + i, 7, 0.18), "#5b524a", 0)
    s += path(blob(32, 31, 10, 8, 650 + i, 6, 0.2), "#3f3832", 0)
    s += path("M10 20 Q18 7 36 7", "none", 5, "#e2dbd2")
    s += path("M44 40 Q38 46 26 46", "none", 3, "#a89d92")
    for k in range(4):
        a = rnd.uniform(0, 2 * math.pi)
        x0, y0 = 31 + math.cos(a) * 8, 29 + math.sin(a) * 6
        x1, y1 = 29 + math.cos(a) * 24, 26 + math.sin(a) * 20
        s += path("M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (
            x0, y0, (x0 + x1) / 2 + rnd.uniform(-4, 4), (y0 + y1) / 2 + rnd.uniform(-4, 4), x1,
            y1), "none", 3, INK)
    return s


SCREW_COLOURS = {2: "#e9573f", 3: "#f6bb42", 4: "#4fb3e0", 5: "#8cc152", 6: "#ac92ec",
                 7: "#f08a24", 8: "#ec87c0", 9: "#48cfad"}


def screw(n):
    c = SCREW_COLOURS[n]
    s = circle(20, 20, 17, c, 4)
    s += path("M8 14 A14 14 0 0 1 24 6", "none", 4, lighter(c, 0.5))
    if n % 2 == 0:
        s += line(11, 20, 29, 20, 5, INK)
        s += line(20, 11, 20, 29, 5, INK)
    else:
        s += line(12, 28, 28, 12, 5, INK)
    return s


def dial(full):
    cx, cy = L.DIAL_W / 2, L.DIAL_H / 2 + 4
    s = circle(cx, cy, 31, "#5c4a3e", 5) + circle(cx, cy, 24, "#fff6e0", 3)
    s += path("M%.1f %.1f A20 20 0 0 1 %.1f %.1f" % (cx - 17, cy + 10, cx - 10, cy - 17),
              "none", 6, "#e9573f")
    s += path("M%.1f %.1f A20 20 0 0 1 %.1f %.1f" % (cx + 10, cy - 17, cx + 17, cy + 10),
              "none", 6, "#8cc152")
    ang = math.radians(215 if not full else 325)
    tip = (cx + 20 * math.cos(ang), cy + 20 * math.sin(ang))
    s += line(cx, cy, tip[0], tip[1], 5, INK)
    s += circle(cx, cy, 5, INK, 0)
    # A drop on top tells that the gauge is filled with oil.
    drop = "#f6bb42" if full else "#b9ab98"
    s += path("M%.1f 2 Q%.1f 12 %.1f 14 A7 7 0 1 1 %.1f 14 Q%.1f 12 %.1f 2 Z"
              % (cx, cx + 8, cx + 7, cx - 7, cx - 8, cx), drop, 3)
    return s


def pliers(holding=None):
    """Upright pliers with the jaws at the top right; holding = screw number or None."""
    s = ""
    # Handles.
    s += path("M20 186 Q14 130 44 96 L58 106 Q40 136 44 186 Z", "#e9573f", 4)
    s += path("M74 186 Q84 140 70 104 L84 96 Q104 136 96 186 Z", "#e9573f", 4)
    # Jaws crossing at the pivot, tips near (0.83, 0.9) of the picture.
    s += path("M52 104 L78 40 Q86 22 92 14 L98 18 Q96 36 86 58 L64 110 Z", "#b9b2a8", 4)
    s += path("M72 108 L66 52 Q66 30 76 18 L82 22 Q78 40 82 60 L86 106 Z", "#d9d2c8", 4)
    s += circle(68, 100, 9, "#8f8478", 4)
    if holding:
        s += place(screw(holding), 40, 40, 91, 19, 0.75)
    return s
