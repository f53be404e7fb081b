"""Backgrounds, the ring, the two work tables and the main menu's mascot."""

import math
import random

from svgkit import (INK, circle, crect, darker, ellipse, gear_path, group, lighter, line, mix,
                    path, poly, rect, sparkle, star)
import layout as L

BW, BH = L.WINDOW_W, L.WINDOW_H


def floor(top, colour):
    s = rect(0, top, BW, BH - top, 0, colour, 0)
    s += rect(0, top, BW, 10, 0, darker(colour, 0.25), 0)
    for i, y in enumerate(range(top + 40, BH, 46)):
        s += line(0, y, BW, y, 3, darker(colour, 0.15))
        off = 90 if i % 2 else 0
        for x in range(off, BW, 180):
            s += line(x, y - 46 + 6, x, y, 3, darker(colour, 0.15))
    return s


def wall(top_colour, bottom_colour):
    defs = ('<linearGradient id="wall" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
            'stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
            % (top_colour, bottom_colour))
    return rect(0, 0, BW, BH, 0, "url(#wall)", 0), defs


def gears_deco(seed, colour, count=6):
    rnd = random.Random(seed)
    s = ""
    for i in range(count):
        x, y = rnd.uniform(40, BW - 40), rnd.uniform(40, 700)
        r = rnd.uniform(26, 60)
        s += path(gear_path(x, y, r, r * 0.78, rnd.randint(8, 12)), colour, 0,
                  extra='opacity="0.35"')
        s += circle(x, y, r * 0.35, lighter(colour, 0.6), 0, extra='opacity="0.5"')
    return s


def splash_bg():
    s, defs = wall("#ffe9b0", "#ffc978")
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = math.radians(i * 22.5 + 11)
        pts = [(384, 560), (384 + 1200 * math.cos(a0), 560 + 1200 * math.sin(a0)),
               (384 + 1200 * math.cos(a1), 560 + 1200 * math.sin(a1))]
        s += poly(pts, "#fff3cf", 0, extra='opacity="0.55"')
    s += gears_deco(3, "#e5a54c", 7)
    # Shelves with jars and bolts at the sides.
    for x0 in (20, 560):
        s += rect(x0, 300, 190, 14, 4, "#a9703f", 4)
        for k in range(3):
            s += crect(x0 + 35 + k * 60, 270, 36, 46, 10, ["#8cc152", "#4fb3e0", "#e9573f"][k], 4)
    s += floor(860, "#d89a5b")
    return s, defs


def cleaning_bg():
    s, defs = wall("#ffe3c2", "#f7c99a")
    for y in range(0, 840, 64):
        s += line(0, y, BW, y, 2, "#efc094")
    for x in range(0, BW, 64):
        s += line(x, 0, x, 840, 2, "#efc094")
    for x in (130, 640):
        s += line(x, 0, x, 70, 4) + path("M%d 70 L%d 70 L%d 110 L%d 110 Z" % (
            x - 20, x + 20, x + 46, x - 46), "#45b2a6", 4)
        s += ellipse(x, 116, 24, 8, "#fff6c0", 3)
    s += floor(860, "#c98a4b")
    return s, defs


def doors_bg():
    s, defs = wall("#f6b27a", "#e98e5a")
    for row, y in enumerate(range(0, 860, 44)):
        off = 0 if row % 2 else 45
        for x in range(-off, BW, 90):
            s += rect(x + 4, y + 4, 82, 36, 6, "#f0a06a", 2, "#d07a48")
    s += floor(860, "#a9703f")
    return s, defs


def bg1():
    defs = ('<radialGradient id="spot" cx="0.5" cy="0.45" r="0.7"><stop offset="0" '
            'stop-color="#fff1c4"/><stop offset="1" stop-color="#f49a5a"/></radialGradient>')
    s = rect(0, 0, BW, BH, 0, "url(#spot)", 0)
    for i in range(12):
        a = math.radians(-90 + (i - 5.5) * 12)
        s += poly([(384, -60), (384 + 1400 * math.cos(a - 0.05), -60 + 1400 * math.sin(a - 0.05) +
                                1400), (384 + 1400 * math.cos(a + 0.05),
                                        -60 + 1400 * math.sin(a + 0.05) + 1400)],
                  "#ffffff", 0, extra='opacity="0.08"')
    for x, y, r in ((90, 140, 14), (680, 220, 12), (120, 520, 10), (650, 600, 14), (360, 60, 9)):
        s += sparkle(x, y, r, "#fffbe8")
    # Curtains at both sides.
    for side in (0, 1):
        x = 0 if side == 0 else BW
        k = 1 if side == 0 else -1
        s += path("M%d 0 L%d 0 Q%d 400 %d 900 L%d 900 Z" % (x, x + k * 120, x + k * 60,
                                                           x + k * 90, x), "#c9473f", 5)
        for j in range(3):
            s += line(x + k * (20 + j * 30), 0, x + k * (22 + j * 24), 900, 3, "#a8362f")
    s += floor(880, "#b8693d")
    return s, defs


def making_bg():
    s, defs = wall("#d9efe9", "#b8dcd3")
    for y in range(0, 860, 40):
        s += line(0, y, BW, y, 1.5, "#a8d0c6")
    for x in range(0, BW, 40):
        s += line(x, 0, x, 860, 1.5, "#a8d0c6")
    s += gears_deco(9, "#7fbcb0", 6)
    s += floor(860, "#c98a4b")
    return s, defs


def transparent_bg():
    return rect(0, 0, BW, BH, 0, "#1d140e", 0, extra='opacity="0.62"')


def ring():
    """A round stand: the robot's feet meet its top face about 20 px below the picture's top."""
    w, h = L.RING_W, L.RING_H
    cx, top, ry = w / 2, 30, 26
    s = path("M%.1f %.1f L%.1f %.1f Q%.1f %.1f %.1f %.1f L%.1f %.1f Z" % (
        4, top, 4, h - 4, cx, h + 30, w - 4, h - 4, w - 4, top), "#8a5a3b", 5)
    s += path("M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (14, top + 60, cx, top + 100, w - 14, top + 60),
              "none", 10, "#f6bb42")
    s += ellipse(cx, top, cx - 4, ry, "#c98a4b", 5)
    s += ellipse(cx, top, cx - 30, ry - 8, "none", 6, "#ffe066")
    s += ellipse(cx - 60, top - 8, 40, 6, lighter("#c98a4b", 0.4), 0)
    return s


def pegboard(x0, y0, w, h, colour):
    s = rect(x0, y0, w, h, 18, colour, 5)
    for y in range(int(y0) + 30, int(y0 + h) - 10, 40):
        for x in range(int(x0) + 30, int(x0 + w) - 10, 40):
            s += circle(x, y, 4, darker(colour, 0.3), 0)
    return s


def hanging_wrench(x, y, colour="#8f8478"):
    return group(rect(-8, 0, 16, 90, 8, colour, 4) + circle(0, 0, 20, colour, 4) +
                 rect(-7, -24, 14, 22, 3, lighter("#e9a35a", 0.5), 0), "translate(%d %d)" % (x, y))


def cleaning_table():
    """A workbench under the robot with a pegboard behind it; the top lies at the robot's feet."""
    w, h = 700, 1000
    s = pegboard(70, 70, 560, 720, "#e9b980")
    s += hanging_wrench(110, 150) + hanging_wrench(590, 170, "#e9573f")
    # Legs, front and top of the bench.
    for x in (40, 620):
        s += rect(x, 880, 40, 116, 6, "#8a5a3b", 5)
    s += rect(10, 828, 680, 62, 10, "#a9703f", 5)
    s += path("M20 800 L680 800 L694 830 L6 830 Z", "#d89a5b", 5)
    s += rect(30, 846, 640, 8, 4, "#c08350", 0)
    return s


def making_table():
    """The maker's platform and frame; the top lies at the built robot's feet."""
    w, h = 700, 800
    s = rect(70, 40, 560, 700, 20, "#fff8e8", 5)
    for y in range(80, 730, 36):
        s += line(76, y, 624, y, 1.5, "#c9e6f4")
    for x in range(100, 624, 36):
        s += line(x, 46, x, 734, 1.5, "#c9e6f4")
    for x in (30, 640):
        s += rect(x, 30, 30, 730, 8, "#45b2a6", 5)
    s += rect(10, 14, 680, 40, 14, "#2c8177", 5)
    for x in (120, 350, 580):
        s += circle(x, 34, 9, "#ffd45c", 4)
    s += path("M20 735 L680 735 L694 765 L6 765 Z", "#f6bb42", 5)
    s += rect(10, 763, 680, 34, 8, "#d89a5b", 5)
    return s


# The main menu's mascot: a body without its head and right hand, which swing in separately.

MASCOT = {"body": "#45b2a6", "trim": "#2c8177", "accent": "#ffd45c", "metal": "#cfc6ba"}


def mascot_body():
    m = MASCOT
    s = ""
    for x in (150, 267):
        s += rect(x - 30, 400, 60, 130, 16, m["metal"], 5)
        s += path("M%d 560 L%d 560 Q%d 560 %d 546 L%d 532 Q%d 516 %d 516 L%d 516 Q%d 516 %d 532 "
                  "L%d 546 Q%d 560 %d 560 Z" % (x - 38, x + 38, x + 50, x + 50, x + 50, x + 50,
                                                x + 34, x - 34, x - 50, x - 50, x - 50, x - 50,
                                                x - 38), m["trim"], 5)
    s += rect(40, 236, 58, 170, 24, m["metal"], 5)
    s += path("M34 400 Q30 446 46 452 L58 420 L82 420 L94 452 Q110 446 106 400 Z", m["metal"], 5)
    s += circle(96, 236, 36, m["body"], 5)
    s += rect(180, 140, 56, 80, 10, m["metal"], 5)
    s += rect(188, 150, 40, 8, 4, "#ffffff", 0, extra='opacity="0.5"')
    s += circle(318, 262, 26, m["metal"], 5)
    s += rect(92, 200, 234, 220, 44, m["body"], 6)
    s += rect(112, 214, 60, 14, 7, lighter(m["body"], 0.45), 0)
    s += crect(209, 318, 110, 90, 22, "#fff6e0", 5)
    s += path("M209 350 C170 320 180 290 209 304 C238 290 248 320 209 350 Z", "#e9573f", 4)
    s += rect(110, 390, 198, 18, 9, m["accent"], 4)
    return s


def mascot_head():
    m = MASCOT
    s = line(112, 48, 112, 12, 6) + circle(112, 12, 10, "#e9573f", 4)
    s += rect(8, 44, 207, 202, 60, m["body"], 6)
    s += circle(8, 150, 14, m["trim"], 5) + circle(215, 150, 14, m["trim"], 5)
    s += rect(28, 70, 167, 150, 44, "#fff6e0", 5)
    for x in (78, 146):
        s += circle(x, 132, 24, "#2b211b", 0) + circle(x - 8, 122, 8, "#ffffff", 0)
    s += path("M80 176 Q112 206 144 176", "#e9573f", 5)
    s += ellipse(50, 172, 14, 9, "#f6a29a", 0) + ellipse(174, 172, 14, 9, "#f6a29a", 0)
    s += rect(40, 58, 60, 10, 5, lighter(m["body"], 0.45), 0)
    return s


def mascot_hand():
    m = MASCOT
    s = path("M28 66 L150 150 L196 62", "none", 40, INK)
    s += path("M28 66 L150 150 L196 62", "none", 30, m["metal"])
    s += circle(150, 150, 24, m["body"], 5)
    s += circle(28, 66, 26, m["body"], 5)
    s += path("M186 70 Q170 30 180 8 L194 16 Q190 36 200 54 Z", m["metal"], 5)
    s += path("M206 70 Q226 36 216 10 L230 6 Q240 40 220 74 Z", m["metal"], 5)
    s += circle(200, 70, 14, m["trim"], 5)
    return s


def spark():
    s = poly(star(35, 35, 33, 12, 8, -90), "#ffe066", 4)
    s += poly(star(35, 35, 16, 7, 4, -45), "#ffffff", 0)
    return s


def window_icon():
    """The desktop window's icon: the mascot's face, filling a 128 square."""
    return group(mascot_head(), "translate(8.25 0.75) scale(0.5)")
