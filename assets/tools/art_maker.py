"""The maker's body parts in four variants each, their popup tiles, and the cutting machine.

Variant n of every part wears robot n's colours, so a robot picked for repair is rebuilt
from its own parts. All variants of a part share one picture size.
"""

import math

from svgkit import (INK, circle, crect, darker, ellipse, gear_path, group, lighter, line, mix,
                    path, poly, rect, sparkle, star)
import art_robot as R
import layout as L

METAL = "#cfc6ba"
FACE = "#fdf1d6"


def pal(n):
    return R.PALETTES[n]


def chest(n):
    w, h = L.CHEST_W, L.CHEST_H
    b = h - 224  # The outlines were drawn 224 high; their lower half follows the real height.
    p = pal(n)
    if n == 1:
        s = rect(6, 6, w - 12, h - 12, 36, p["body"], 6)
    elif n == 2:
        s = path("M40 6 L196 6 Q232 6 230 60 L226 %d Q222 %d 180 %d L56 %d Q14 %d 10 %d "
                 "L6 60 Q4 6 40 6 Z" % (170 + b, 218 + b, 218 + b, 218 + b, 218 + b, 170 + b),
                 p["body"], 6)
    elif n == 3:
        s = path("M20 6 L216 6 Q232 6 228 24 L196 %d Q192 %d 178 %d L58 %d Q44 %d 40 %d "
                 "L8 24 Q4 6 20 6 Z" % (206 + b, 218 + b, 218 + b, 218 + b, 218 + b, 206 + b),
                 p["body"], 6)
    else:
        s = poly([(50, 6), (186, 6), (230, 60), (230, 164 + b), (186, 218 + b), (50, 218 + b),
                  (6, 164 + b), (6, 60)], p["body"], 6)
    s += rect(28, 20, 50, 12, 6, lighter(p["body"], 0.45), 0)
    dx, dy = 0.49 * w, (1 - 0.75) * h
    s += circle(dx, dy, 42, darker(p["body"], 0.18), 4)
    s += rect(w / 2 - 60, 150 + b, 120, 40, 12, darker(p["body"], 0.12), 4)
    for k in range(3):
        s += circle(w / 2 - 36 + 36 * k, 170 + b, 9, [p["accent"], "#e9573f", "#4fb3e0"][k], 3)
    return s


def head(n):
    w, h = L.HEAD_W, L.HEAD_H
    p = pal(n)
    s = ""
    if n == 1:
        s += rect(8, 8, w - 16, h - 14, 40, p["body"], 6)
    elif n == 2:
        s += path("M10 %d L10 80 Q10 8 125 8 Q240 8 240 80 L240 %d Q240 %d 220 %d L30 %d Q10 %d 10 "
                  "%d Z" % (h - 26, h - 26, h - 6, h - 6, h - 6, h - 6, h - 26), p["body"], 6)
    elif n == 3:
        s += poly([(30, 40), (56, 8), (72, 34), (178, 34), (194, 8), (220, 40), (242, 60),
                   (242, h - 10), (8, h - 10), (8, 60)], p["body"], 6)
    else:
        s += line(125, 40, 125, 14, 6) + circle(125, 14, 10, p["accent"], 4)
        s += ellipse(125, 98, 117, 64, p["body"], 6)
    s += rect(40, 52, 170, 104, 30, FACE, 5)
    # The shine follows each outline and stays inside it: the cat ears' head has a flat brow
    # between its ears, the round head a curve along its left side.
    shine = lighter(p["body"], 0.45)
    if n == 3:
        s += rect(84, 39, 44, 8, 4, shine, 0)
    elif n == 4:
        s += path("M27.4 84.7 A101 50 0 0 0 27.4 111.3", "none", 8, shine)
    else:
        s += rect(22, 20, 40, 10, 5, shine, 0)
    s += path("M100 138 Q125 154 150 138", "none", 5)
    s += ellipse(62, 130, 12, 7, "#f6a29a", 0) + ellipse(188, 130, 12, 7, "#f6a29a", 0)
    return s


def nose(n):
    w = L.NOSE_W
    c = w / 2
    if n == 1:
        return circle(c, c, 22, "#e9573f", 5) + circle(c - 7, c - 8, 6, "#ffffff", 0)
    if n == 2:
        return poly([(c, 8), (c + 20, 46), (c - 20, 46)], "#f6bb42", 5)
    if n == 3:
        return rect(10, 10, 36, 36, 8, "#4fb3e0", 5) + circle(c, c, 6, INK, 0)
    return path(gear_path(c, c, 24, 18, 8), "#8cc152", 5) + circle(c, c, 8, FACE, 4)


def eyes(n):
    w, h = L.EYES_W, L.EYES_H
    s = ""
    for x in (40, 130):
        if n == 1:
            s += circle(x, 32, 26, "#ffffff", 5) + circle(x + 4, 34, 12, INK, 0) + \
                circle(x, 29, 4, "#ffffff", 0)
        elif n == 2:
            s += rect(x - 26, 8, 52, 48, 10, "#ffffff", 5) + rect(x - 8, 22, 18, 18, 4, INK, 0)
        elif n == 3:
            s += ellipse(x, 32, 28, 20, "#42b86a", 5) + circle(x, 32, 9, INK, 0) + \
                circle(x - 4, 28, 3, "#ffffff", 0)
        else:
            s += circle(x, 34, 24, "#ffffff", 5) + circle(x, 36, 11, "#f08a24", 0) + \
                circle(x, 36, 6, INK, 0)
            for dx in (-14, 0, 14):
                s += line(x + dx, 10, x + dx * 1.3, 2, 4)
    return s


def hands(n):
    w, h = L.HANDS_W, L.HANDS_H
    p = pal(n)
    s = ""
    for side in (0, 1):
        cx = 80 if side == 0 else 320
        k = 1 if side == 0 else -1
        s += circle(cx, 34, 32, p["trim"], 5)
        if n == 1:
            s += rect(cx - 26, 40, 52, 190, 24, METAL, 5)
            s += circle(cx, 140, 22, p["body"], 5)
        elif n == 2:
            for j in range(7):
                s += crect(cx, 58 + j * 27, 56, 24, 12, p["body"] if j % 2 else METAL, 5)
        elif n == 3:
            s += rect(cx - 16, 40, 32, 200, 16, METAL, 5)
            s += rect(cx - 22, 120, 44, 30, 10, p["body"], 5)
        else:
            s += rect(cx - 32, 40, 64, 200, 28, p["body"], 5)
            s += rect(cx - 22, 60, 12, 120, 6, lighter(p["body"], 0.4), 0)
        # Hands at the bottom.
        if n == 1:
            s += path("M%d 236 Q%d 290 %d 296 L%d 262 L%d 262 L%d 296 Q%d 290 %d 236 Z" % (
                cx - 26, cx - 34, cx - 18, cx - 6, cx + 6, cx + 18, cx + 34, cx + 26), METAL, 5)
        elif n == 2:
            s += circle(cx, 262, 36, p["accent"], 5)
            s += line(cx - 14, 250, cx - 14, 274, 4) + line(cx + 14, 250, cx + 14, 274, 4)
        elif n == 3:
            for dx in (-22, 0, 22):
                s += rect(cx + dx - 7, 236, 14, 56, 7, p["accent"], 4)
            s += circle(cx, 240, 22, p["body"], 5)
        else:
            s += path("M%d 232 Q%d 250 %d 296 L%d 290 Q%d 262 %d 250 Z" % (
                cx - 30, cx - 44, cx - 20, cx - 6, cx - 16, cx), METAL, 5)
            s += path("M%d 232 Q%d 250 %d 296 L%d 290 Q%d 262 %d 250 Z" % (
                cx + 30, cx + 44, cx + 20, cx + 6, cx + 16, cx), METAL, 5)
            s += circle(cx, 238, 16, p["trim"], 5)
    return s


def legs(n):
    w, h = L.LEGS_W, L.LEGS_H
    b = h - 370  # Drawn 370 high: the shins take up the rest, the feet stay at the bottom.
    p = pal(n)
    s = rect(24, 30, 152, 70, 24, p["trim"], 5)
    for cx in (60, 140):
        if n == 1:
            s += rect(cx - 24, 80, 48, 220 + b, 22, METAL, 5)
            s += circle(cx, 190, 20, p["body"], 5)
        elif n == 2:
            for j in range(8):
                s += crect(cx, 96 + j * (27 + b / 8), 50, 24, 12, p["body"] if j % 2 else METAL, 5)
        elif n == 3:
            s += rect(cx - 16, 80, 32, 230 + b, 16, METAL, 5)
            s += rect(cx - 22, 176, 44, 30, 10, p["body"], 5)
        else:
            s += rect(cx - 28, 80, 56, 220 + b, 26, p["body"], 5)
            s += rect(cx - 18, 96, 12, 130, 6, lighter(p["body"], 0.4), 0)
        if n == 1:
            s += path("M%d %d L%d %d Q%d %d %d %d Q%d %d %d %d L%d %d Q%d %d %d %d "
                      "Q%d %d %d %d Z" % (cx - 30, 366 + b, cx + 30, 366 + b, cx + 40, 366 + b,
                                          cx + 40, 350 + b, cx + 40, 306 + b, cx + 20, 306 + b,
                                          cx - 20, 306 + b, cx - 40, 306 + b, cx - 40, 350 + b,
                                          cx - 40, 366 + b, cx - 30, 366 + b),
                      p["trim"], 5)
        elif n == 2:
            s += ellipse(cx, 338 + b, 36, 26, p["accent"], 5)
        elif n == 3:
            k = -1 if cx < 100 else 1
            s += path("M%d %d L%d %d L%d %d Q%d %d %d %d L%d %d Q%d %d %d %d Z" % (
                cx - 20, 300 + b, cx + 20, 300 + b, cx + 20, 350 + b, cx + 20, 366 + b,
                cx + 10, 366 + b, cx + k * 48 - 6, 366 + b, cx + k * 56, 366 + b, cx - 20,
                352 + b), p["accent"], 5)
        else:
            s += circle(cx, 330 + b, 34, "#5c4a3e", 5) + circle(cx, 330 + b, 14, METAL, 4)
    return s


PARTS = {
    "Chest": (chest, L.CHEST_W, L.CHEST_H),
    "Head": (head, L.HEAD_W, L.HEAD_H),
    "Nose": (nose, L.NOSE_W, L.NOSE_H),
    "Eyes": (eyes, L.EYES_W, L.EYES_H),
    "Hands": (hands, L.HANDS_W, L.HANDS_H),
    "Legs": (legs, L.LEGS_W, L.LEGS_H),
}


def tile(w, h, n, art, art_w, art_h, crop=None):
    """A popup tile: a rounded card with the part fitted into it."""
    s = rect(4, 4, w - 8, h - 8, 22, lighter(pal(n)["body"], 0.65), 5)
    if crop:
        cx0, cy0, cw, ch = crop
        k = min((w - 24) / cw, (h - 24) / ch)
        clip = '<clipPath id="crop"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>' % crop
        s += group(group(art, extra='clip-path="url(#crop)"'),
                   "translate(%.1f %.1f) scale(%.3f) translate(%.1f %.1f)"
                   % (w / 2, h / 2, k, -(cx0 + cw / 2), -(cy0 + ch / 2)))
        return s, clip
    k = min((w - 24) / art_w, (h - 24) / art_h)
    s += group(art, "translate(%.1f %.1f) scale(%.3f) translate(%.1f %.1f)"
               % (w / 2, h / 2, k, -art_w / 2, -art_h / 2))
    return s


# Popup tiles: (picture name, tile size, part, crop).
POPUP_TILES = {
    "nose": ("Popup-%d-nose", 120, 120, "Nose", None),
    "head": ("Popup-%d-head", 170, 150, "Head", None),
    "eyes": ("Popup-%d-eyes", 170, 100, "Eyes", None),
    "chest": ("Popup-%d-chest", 160, 150, "Chest", None),
    "arm": ("Popup-%d-arm", 110, 210, "Hands", (30, 0, 100, 306)),
    "leg": ("Popup-leg-%d", 110, 210, "Legs", None),
}


def cutter():
    """The cutting machine; the blade turns at its bottom-left corner."""
    w, h = L.CUTTER_W, L.CUTTER_H
    s = path("M4 144 L40 96 L76 96 L76 120 L30 146 Z", "#8f8478", 5)
    s += rect(60, 8, 174, 104, 22, "#f6bb42", 6)
    for x in range(80, 220, 34):
        s += path("M%d 94 L%d 94 L%d 110 L%d 110 Z" % (x, x + 16, x + 4, x - 12), INK, 0)
    s += rect(60, 90, 174, 22, 0, "none", 0)
    s += circle(118, 50, 22, "#fff6e0", 5) + circle(118, 50, 8, "#e9573f", 0)
    s += rect(156, 30, 60, 16, 8, "#e9573f", 4) + rect(156, 56, 60, 16, 8, "#8cc152", 4)
    s += rect(76, 16, 60, 10, 5, lighter("#f6bb42", 0.5), 0)
    s += circle(6, 144, 10, "#5c4a3e", 4)
    return s


def saw_disc():
    """The saw disc's square in the blade picture (x, y, w, h from the top left)."""
    b = L.BLADE
    r = L.BLADE_DISC / 2
    return (0.52 * b - r, (1 - 0.485) * b - r, 2 * r, 2 * r)


def blade():
    """The saw disc, centred on the point it turns about, in a larger clear square."""
    b = L.BLADE
    cx, cy = 0.52 * b, (1 - 0.485) * b  # The blade's anchor, with y from the top.
    r0 = L.BLADE_DISC / 2
    pts = []
    teeth = 24
    for i in range(teeth * 2):
        a = 2 * math.pi * i / (teeth * 2)
        r = r0 - 3 if i % 2 == 0 else r0 - 14
        a2 = a + (0.08 if i % 2 == 0 else 0)
        pts.append((cx + r * math.cos(a2), cy + r * math.sin(a2)))
    s = poly(pts, "#dcd6cc", 4)
    s += circle(cx, cy, r0 - 34, "#b9b2a8", 4)
    for i in range(4):
        a = math.pi / 2 * i + 0.4
        s += circle(cx + 30 * math.cos(a), cy + 30 * math.sin(a), 8, "#8f8478", 0)
    s += circle(cx, cy, 13, "#e9573f", 4)
    return s
