"""The workshop's tools, their dial icons, hint cards and the small station props."""

import math

from svgkit import (INK, arc_path, circle, crect, darker, ellipse, gear_path, group, lighter,
                    line, mix, path, poly, rect, sparkle, star)
import art_robot as R
import layout as L

STEEL = "#cfc6ba"
WOOD = "#c98a4b"

# Where each tool works, in its picture's pixels (x, y from the top left, width, height): the
# catalogue hands these to the game, which tests them against what a tool touches, and the
# drawings below are made from the same numbers.
HAMMER_HEAD = (4, 8, 104, 50)
SPOUT_TIP = (150, 4, 20, 20)
BRUSH_R = 57.5
POLISH_DISC_R = 62.5
PLIERS_JAWS = (64, 10, 36, 36)


def square_around(cx, cy, r):
    return (cx - r, cy - r, 2 * r, 2 * r)


# Tools as the player drags them.

def hammer():
    """Head at the top left, so that its striking corner is the picture's top-left corner."""
    s = path("M70 52 L118 160 Q122 170 112 172 L104 172 Q96 170 94 162 L54 58 Z", WOOD, 5)
    s += path("M78 84 L106 150", "none", 4, lighter(WOOD, 0.35))
    s += rect(*HAMMER_HEAD, 12, "#8f8478", 5)
    s += rect(4, 8, 26, 50, 8, "#6b6158", 5)
    s += rect(40, 16, 56, 10, 5, lighter("#8f8478", 0.45), 0)
    return s


def cleaner_body():
    """A rotary cleaner: motor housing below, hub at the top where the brush turns."""
    s = rect(34, 40, 62, 132, 28, "#4fb3e0", 5)
    s += rect(44, 120, 42, 44, 14, darker("#4fb3e0", 0.25), 4)
    s += rect(46, 52, 12, 56, 6, lighter("#4fb3e0", 0.45), 0)
    s += circle(65, 18, 16, "#8f8478", 5)
    s += rect(52, 18, 26, 30, 6, "#8f8478", 5)
    s += circle(65, 84, 9, "#ffd45c", 4)
    return s


def brush():
    s = circle(60, 60, BRUSH_R - 2.5, "#f6bb42", 5)
    for i in range(12):
        a = 2 * math.pi * i / 12
        s += line(60 + 20 * math.cos(a), 60 + 20 * math.sin(a), 60 + 50 * math.cos(a),
                  60 + 50 * math.sin(a), 5, darker("#f6bb42", 0.35))
    s += circle(60, 60, 20, "#e9573f", 5) + circle(52, 52, 5, "#ffffff", 0)
    return s


def oil_can(pouring):
    """Spout at the top right, at (0.98, 0.9) of the picture."""
    s = ""
    if pouring:
        s += path("M166 18 Q172 60 160 100 Q156 118 162 140", "none", 8, "#f6bb42")
        s += path("M166 18 Q172 60 160 100 Q156 118 162 140", "none", 3, "#ffe9a8")
        s += path("M162 132 Q170 146 162 148 Q154 146 162 132 Z", "#f6bb42", 3)
    s += path("M96 70 L160 12 L168 20 L116 88 Z", "#8f8478", 5)
    s += rect(14, 60, 104, 84, 18, "#e9573f", 5)
    s += path("M30 60 Q40 36 66 36 Q92 36 102 60 Z", "#f6bb42", 5)
    s += rect(56, 24, 20, 14, 4, "#8f8478", 4)
    s += path("M14 86 Q-2 96 14 118", "none", 7)
    s += rect(26, 72, 14, 56, 7, lighter("#e9573f", 0.45), 0)
    s += path("M60 92 Q68 104 60 114 Q52 104 60 92 Z", "#ffd45c", 3)
    return s


def polisher():
    s = rect(36, 44, 58, 122, 26, "#ec87c0", 5)
    s += rect(46, 56, 12, 52, 6, lighter("#ec87c0", 0.45), 0)
    s += rect(48, 118, 34, 40, 12, darker("#ec87c0", 0.25), 4)
    s += rect(50, 12, 30, 38, 8, "#8f8478", 5)
    s += circle(65, 84, 9, "#fff6e0", 4)
    return s


def polish_disc():
    s = circle(65, 65, POLISH_DISC_R - 2.5, "#fff6e0", 5)
    for i in range(10):
        a = 2 * math.pi * i / 10
        s += circle(65 + 42 * math.cos(a), 65 + 42 * math.sin(a), 13, "#ffe3f1", 3,
                    "#d9a9c3")
    s += circle(65, 65, 22, "#ec87c0", 5) + sparkle(56, 56, 9)
    return s


def eraser():
    """The polishing disc's own round, opaque to near its rim and softening to nothing at its
    outline, so that a stroke wipes what the disc covers and nothing beyond it."""
    defs = ('<radialGradient id="soft"><stop offset="0.8" stop-color="#000" stop-opacity="1"/>'
            '<stop offset="1" stop-color="#000" stop-opacity="0"/></radialGradient>')
    return ('<circle cx="65" cy="65" r="%s" fill="url(#soft)"/>' % POLISH_DISC_R), defs


def battery(w=100, h=64):
    s = rect(4, 6, w - 18, h - 12, 12, "#8cc152", 5)
    s += rect(w - 16, h / 2 - 11, 12, 22, 4, "#8f8478", 4)
    s += rect(4, 6, 30, h - 12, 10, "#ffd45c", 5)
    s += rect(44, 14, 30, 8, 4, lighter("#8cc152", 0.45), 0)
    s += path("M58 24 L50 38 L58 38 L54 52 L68 32 L60 32 L64 24 Z", "#ffffff", 3)
    return s


def compartment():
    w, h = L.COMPARTMENT_W, L.COMPARTMENT_H
    s = rect(3, 3, w - 6, h - 6, 14, "#2e241d", 5)
    s += rect(12, 12, w - 24, h - 24, 9, "#1d1712", 0)
    s += rect(w - 20, h / 2 - 8, 10, 16, 3, "#8f8478", 3)
    return s


# The lid's window onto the compartment: the black space shows through it before the cell is
# fitted, the cell's charge and bolt after. Shared with the robots' own closed hatch.
LID_WINDOW_W, LID_WINDOW_H = 50, 30


def lid_frame(pal, w, h):
    """The lid's plate with the window cut out of it (the window itself is left clear)."""
    x0, y0, ww, wh = (w - LID_WINDOW_W) / 2, (h - LID_WINDOW_H) / 2, LID_WINDOW_W, LID_WINDOW_H
    plate = ("M17 3 L%.1f 3 Q%.1f 3 %.1f 17 L%.1f %.1f Q%.1f %.1f %.1f %.1f L17 %.1f Q3 %.1f 3 "
             "%.1f L3 17 Q3 3 17 3 Z" % (w - 17, w - 3, w - 3, w - 3, h - 17, w - 3, h - 3,
                                          w - 17, h - 3, h - 3, h - 3, h - 17))
    window = ("M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f Z"
              % (x0, y0, x0, y0 + wh, x0 + ww, y0 + wh, x0 + ww, y0))
    s = path(plate + " " + window, darker(pal["body"], 0.1), 5, extra='fill-rule="evenodd"')
    for x, y in ((12, 12), (w - 12, 12), (12, h - 12), (w - 12, h - 12)):
        s += circle(x, y, 4, darker(pal["body"], 0.4), 0)
    s += rect(16, 8, 30, 6, 3, lighter(pal["body"], 0.4), 0)
    # A glint on the glass, thin enough to see through.
    s += line(x0 + 8, y0 + wh - 6, x0 + 20, y0 + 6, 3, "#ffffff", extra='opacity="0.55"')
    return s


def fitted_cell(w, h):
    """What the window shows of a fitted cell (the middle of the Cell picture): charge and bolt."""
    x0, y0 = (w - LID_WINDOW_W) / 2, (h - LID_WINDOW_H) / 2
    s = rect(x0, y0, LID_WINDOW_W, LID_WINDOW_H, 0, "#8cc152", 0)
    s += rect(x0, y0, 12, LID_WINDOW_H, 0, "#ffd45c", 0)
    cx, cy = w / 2 + 4, h / 2
    s += path("M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f Z"
              % (cx + 2, cy - 12, cx - 6, cy + 2, cx + 1, cy + 2, cx - 3, cy + 13, cx + 8, cy - 3,
                 cx + 1, cy - 3, cx + 5, cy - 12), "#ffffff", 2.5)
    return s


def lid(idx):
    return lid_frame(R.PALETTES[idx], L.LID_W, L.LID_H)


def current():
    """Bolts of current fanning out over the robot's head."""
    s = ""
    bolts = [((130, 170), (118, 120), (138, 112), (120, 50)),
             ((90, 165), (60, 130), (78, 118), (30, 78)),
             ((170, 165), (198, 130), (182, 118), (230, 78))]
    for a, b, c, d in bolts:
        pts = [a, b, c, d]
        s += path("M%s" % " L".join("%.1f %.1f" % p for p in pts), "none", 16, "#f6bb42")
        s += path("M%s" % " L".join("%.1f %.1f" % p for p in pts), "none", 6, "#fff6c0")
    for x, y, r in ((120, 40, 16), (26, 70, 12), (236, 70, 12), (160, 20, 9), (80, 30, 8)):
        s += poly(star(x, y, r, r * 0.45, 4, 0), "#ffe066", 3)
    return s


def tray():
    s = path("M10 24 L210 24 L196 82 Q194 88 186 88 L34 88 Q26 88 24 82 Z", "#8f8478", 5)
    s += rect(6, 14, 208, 18, 9, STEEL, 5)
    s += rect(30, 40, 160, 8, 4, lighter("#8f8478", 0.3), 0)
    return s


def indicator():
    s = circle(36, 36, 30, "none", 8, "#e9302b")
    s += circle(36, 36, 30, "none", 2.5, "#ffffff", 'stroke-dasharray="10 13"')
    for a in (0, 90, 180, 270):
        r = math.radians(a)
        s += poly([(36 + 22 * math.cos(r - 0.18), 36 + 22 * math.sin(r - 0.18)),
                   (36 + 22 * math.cos(r + 0.18), 36 + 22 * math.sin(r + 0.18)),
                   (36 + 14 * math.cos(r), 36 + 14 * math.sin(r))], "#e9302b", 0)
    return s


def progress_border():
    s = rect(6, 6, 52, 348, 26, "none", 12, INK)
    s += rect(6, 6, 52, 348, 26, "none", 6, "#f6bb42")
    for y in (94, 180, 266):
        s += line(8, y, 20, y, 4, INK)
    s += poly(star(32, 20, 12, 5, 5), "#ffe066", 3)
    return s


def main_progress():
    defs = ('<linearGradient id="fill" x1="0" y1="1" x2="0" y2="0">'
            '<stop offset="0" stop-color="#8cc152"/><stop offset="1" stop-color="#ffe066"/>'
            '</linearGradient>')
    return rect(0, 0, 44, 340, 20, "url(#fill)", 0), defs


# Round badges of the dial disc: the tool of each station and the maker's body parts.

def badge(colour, art):
    c = L.ICON / 2
    s = circle(c, c - 2, c - 6, colour, 5)
    s += path(arc_path(c, c - 2, c - 14, 200, 290), "none", 5, lighter(colour, 0.45))
    return s + art


def scaled(drawing, w, h, cx, cy, size):
    k = size / max(w, h)
    return group(drawing, "translate(%.1f %.1f) scale(%.3f) translate(%.1f %.1f)"
                 % (cx, cy, k, -w / 2, -h / 2))


IC = L.ICON / 2  # Centre of an icon badge (its drawing sits 2 px above the middle).
def cropped(drawing, w, h, cx, cy, size, crop):
    """Like scaled, but showing only the crop rectangle (x, y, w, h) of the drawing."""
    if not crop:
        return scaled(drawing, w, h, cx, cy, size)
    # A nested viewport clips whatever lies outside the crop.
    return ('<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f" viewBox="%d %d %d %d">%s</svg>'
            % (cx - size / 2, cy - size / 2, size, size, crop[0], crop[1], crop[2], crop[3],
               drawing))


TOOL_ICONS = {
    "Bettry": ("#fff1c9", lambda: scaled(battery(), 100, 64, IC, IC - 2, 52)),
    "Hammer": ("#ffd9b0", lambda: scaled(hammer(), 124, 176, IC, IC - 2, 50)),
    "Cleaning": ("#d5efff", lambda: group(scaled(brush(), 120, 120, IC, IC - 16, 28) +
                                          scaled(cleaner_body(), 130, 176, IC, IC + 6, 40))),
    "Oil": ("#ffe0d9", lambda: scaled(oil_can(False), 172, 150, IC, IC - 2, 54)),
    "Pelass": ("#e6f2d2", lambda: scaled(R.pliers(), 110, 190, IC, IC - 2, 52)),
    "Polish": ("#ffe3f1", lambda: group(scaled(polish_disc(), 130, 130, IC, IC - 16, 30) +
                                        scaled(polisher(), 130, 170, IC, IC + 6, 40))),
}


# Hint cards: the tool, an arrow, and where it goes on a little robot.

def tiny_robot(cx, cy, k, colour="#f39a3a"):
    s = crect(cx, cy - 30 * k, 40 * k, 30 * k, 9 * k, colour, 3)
    s += circle(cx - 8 * k, cy - 31 * k, 3.5 * k, INK, 0) + circle(cx + 8 * k, cy - 31 * k,
                                                                    3.5 * k, INK, 0)
    s += crect(cx, cy + 10 * k, 52 * k, 42 * k, 10 * k, colour, 3)
    s += crect(cx - 13 * k, cy + 44 * k, 12 * k, 24 * k, 5 * k, "#cfc6ba", 3)
    s += crect(cx + 13 * k, cy + 44 * k, 12 * k, 24 * k, 5 * k, "#cfc6ba", 3)
    return s


def hint(tool_art, target):
    """target: (x, y) on the little robot, drawn at 120..170 of the card."""
    s = rect(4, 4, 172, 142, 24, "#fff8e8", 5)
    s += tiny_robot(128, 72, 1.0)
    tx, ty = target
    s += circle(tx, ty, 9, "none", 4, "#e9302b")
    s += path("M56 100 Q80 130 %.1f %.1f" % (tx - 12, ty + 8), "none", 5, "#e9573f",
              'stroke-dasharray="2 9"')
    s += poly([(tx - 8, ty + 2), (tx - 20, ty + 2), (tx - 10, ty + 14)], "#e9573f", 0)
    s += tool_art
    # A fingertip on the tool says "drag this".
    s += path("M40 118 Q36 100 44 96 Q50 94 52 104 L54 96 Q60 92 64 100 L64 130 Q56 142 44 136 Z",
              "#ffd9b8", 3)
    return s


HINTS = {
    "battery-help": (lambda: scaled(battery(), 100, 64, 48, 58, 70), (128, 82)),
    "hammer-help": (lambda: scaled(hammer(), 124, 176, 46, 56, 76), (118, 78)),
    "cleaner-help": (lambda: scaled(cleaner_body(), 130, 176, 46, 58, 70), (138, 42)),
    "oil-help": (lambda: scaled(oil_can(False), 172, 150, 46, 58, 72), (128, 70)),
    "plass-help": (lambda: scaled(R.pliers(), 110, 190, 46, 58, 78), (112, 86)),
    "polish-help": (lambda: scaled(polisher(), 130, 170, 46, 58, 72), (128, 60)),
}


def black_square(size):
    return rect(0, 0, size, size, 0, "#000000", 0)


def collide():
    """Where the cutter bites each part: a small steel plate held by one bolt, like the bolts the
    robots are built with. Opaque to its edges, so the cut rectangle is all of it."""
    s = L.COLLIDE
    c = s / 2
    b = rect(0, 0, s, s, 0, "#b9b2a8", 0)
    b += rect(0.8, 0.8, s - 1.6, s - 1.6, 0, "none", 1.2, darker("#b9b2a8", 0.35))
    b += rect(1.8, 1.8, s - 5, 1.2, 0, lighter("#b9b2a8", 0.5), 0)
    hexagon = [(c + 4.6 * math.cos(math.radians(30 + 60 * k)),
                c + 4.6 * math.sin(math.radians(30 + 60 * k))) for k in range(6)]
    b += poly(hexagon, "#dcd6cc", 1, darker("#b9b2a8", 0.45))
    b += line(c - 2.4, c - 2.4, c + 2.4, c + 2.4, 1.3, darker("#b9b2a8", 0.5))
    return b


# The hint's pointing hand: the fingertip at the top, a little left of the middle.
HAND_W, HAND_H = 100, 136
HAND_TIP = (20, 2, 26, 14)


def pointing_hand():
    """A friendly hand pointing up; the hint lays its fingertip on what to touch."""
    skin, shade = "#ffd9b8", "#f0b98f"
    s = rect(56, 112, 40, 22, 8, "#4fb3e0", 5)                # cuff
    s += rect(18, 52, 74, 68, 24, skin, 5)                    # palm
    for cx, cy in ((50, 58), (66, 62), (82, 68)):
        s += circle(cx, cy, 12, skin, 5)                      # folded fingers
    s += path("M20 78 Q2 74 6 92 Q12 108 28 106 Z", skin, 5)  # thumb
    s += rect(20, 2, 26, 72, 13, skin, 5)                     # pointing finger
    s += rect(25, 8, 8, 20, 4, lighter(skin, 0.5), 0)         # its shine
    s += path("M24 20 Q33 14 42 20", "none", 3, shade)        # the nail's line
    return s
