"""Buttons, banners, doors, popups and the polish station's body figure."""

import math

from svgkit import (INK, PRESS_SHIFT, arc_path, circle, crect, darker, ellipse, gear_path, group,
                    lighter, line, mix, path, poly, rect, sparkle, star)
import layout as L

ORANGE = "#f39a3a"
GREEN = "#8cc152"
TEAL = "#45b2a6"
RED = "#e9573f"
YELLOW = "#ffd45c"
CREAM = "#fff6e0"


def round_button(size, colour, icon):
    """A round button; the bottom margin leaves room for the pressed picture's shift."""
    c = size / 2
    r = c - 5
    cy = c - PRESS_SHIFT / 2
    s = circle(c, cy + 4, r, darker(colour, 0.35), 0)
    s += circle(c, cy, r, colour, 5)
    s += path(arc_path(c, cy, r - 9, 200, 285), "none", 6, lighter(colour, 0.5))
    return s + icon(c, cy, r)


def pill_button(w, h, colour, icon):
    s = rect(5, 9, w - 10, h - 14 - PRESS_SHIFT + 4, (h - 14) / 2, darker(colour, 0.35), 0)
    s += rect(5, 5, w - 10, h - 10 - PRESS_SHIFT, (h - 10 - PRESS_SHIFT) / 2, colour, 5)
    s += rect(24, 13, w * 0.35, 9, 4.5, lighter(colour, 0.5), 0)
    return s + icon(w / 2, (h - PRESS_SHIFT) / 2)


def gear_icon(c, cy, r):
    return path(gear_path(c, cy, r * 0.62, r * 0.46, 8), CREAM, 4) + circle(c, cy, r * 0.2,
                                                                            "#8f8478", 4)


def speaker(c, cy, r, muted):
    s = poly([(c - r * 0.5, cy - r * 0.18), (c - r * 0.28, cy - r * 0.18), (c, cy - r * 0.45),
              (c, cy + r * 0.45), (c - r * 0.28, cy + r * 0.18), (c - r * 0.5, cy + r * 0.18)],
             CREAM, 4)
    if muted:
        s += line(c + r * 0.12, cy - r * 0.25, c + r * 0.55, cy + r * 0.25, 8, INK)
        s += line(c + r * 0.12, cy + r * 0.25, c + r * 0.55, cy - r * 0.25, 8, INK)
        s += line(c + r * 0.12, cy - r * 0.25, c + r * 0.55, cy + r * 0.25, 4, "#ff5a4f")
        s += line(c + r * 0.12, cy + r * 0.25, c + r * 0.55, cy - r * 0.25, 4, "#ff5a4f")
    else:
        s += path(arc_path(c + r * 0.05, cy, r * 0.28, -45, 45), "none", 5, CREAM)
        s += path(arc_path(c + r * 0.05, cy, r * 0.5, -45, 45), "none", 5, CREAM)
    return s


def home_icon(c, cy, r):
    s = poly([(c, cy - r * 0.55), (c + r * 0.55, cy - r * 0.02), (c + r * 0.38, cy - r * 0.02),
              (c + r * 0.38, cy + r * 0.48), (c - r * 0.38, cy + r * 0.48),
              (c - r * 0.38, cy - r * 0.02), (c - r * 0.55, cy - r * 0.02)], CREAM, 4)
    s += rect(c - r * 0.12, cy + r * 0.12, r * 0.24, r * 0.36, 3, "#c98a4b", 3)
    return s


def arrow_icon(direction):
    def draw(c, cy, r):
        k = 1 if direction > 0 else -1
        pts = [(c - k * r * 0.45, cy - r * 0.16), (c + k * r * 0.02, cy - r * 0.16),
               (c + k * r * 0.02, cy - r * 0.45), (c + k * r * 0.5, cy),
               (c + k * r * 0.02, cy + r * 0.45), (c + k * r * 0.02, cy + r * 0.16),
               (c - k * r * 0.45, cy + r * 0.16)]
        return poly(pts, CREAM, 5)
    return draw


def play_icon(c, cy):
    return poly([(c - 22, cy - 30), (c + 30, cy), (c - 22, cy + 30)], CREAM, 6)


def apps_icon(c, cy):
    s = ""
    for dx, dy, col in ((-14, -14, YELLOW), (14, -14, RED), (-14, 14, TEAL), (14, 14, CREAM)):
        s += rect(c + dx - 11, cy + dy - 11, 22, 22, 6, col, 4)
    return s


def next_robot_icon(c, cy, r):
    s = crect(c - 10, cy, r * 0.7, r * 0.6, 9, YELLOW, 4)
    s += circle(c - 19, cy - 2, 4, INK, 0) + circle(c - 1, cy - 2, 4, INK, 0)
    s += line(c - 10, cy - r * 0.3, c - 10, cy - r * 0.5, 4) + circle(c - 10, cy - r * 0.52, 5,
                                                                       RED, 3)
    s += poly([(c + 20, cy - 14), (c + 38, cy), (c + 20, cy + 14)], CREAM, 4)
    return s


def share_icon(c, cy, r):
    pts = [(c + r * 0.32, cy - r * 0.36), (c - r * 0.34, cy), (c + r * 0.32, cy + r * 0.36)]
    s = line(*pts[0], *pts[1], 6, CREAM) + line(*pts[1], *pts[2], 6, CREAM)
    for x, y in pts:
        s += circle(x, y, r * 0.17, CREAM, 4)
    return s


def camera_icon(c, cy, r):
    s = rect(c - r * 0.6, cy - r * 0.32, r * 1.2, r * 0.8, 10, CREAM, 4)
    s += rect(c - r * 0.22, cy - r * 0.48, r * 0.44, r * 0.2, 4, CREAM, 4)
    s += circle(c, cy + r * 0.08, r * 0.27, "#4fb3e0", 4) + circle(c - 4, cy + 2, 4, "#ffffff", 0)
    return s


def check_icon(c, cy):
    return path("M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (c - 22, cy, c - 6, cy + 16, c + 24, cy - 16),
                "none", 10, CREAM)


def cross_icon(c, cy):
    return line(c - 16, cy - 16, c + 16, cy + 16, 10, CREAM) + line(c - 16, cy + 16, c + 16,
                                                                   cy - 16, 10, CREAM)


def title_text(x, y, size, words, fill, outline):
    """Bold words centred on x, filled over a thick ink outline, as the titles are lettered."""
    text = ('<text x="%s" y="%s" text-anchor="middle" font-family="DejaVu Sans" '
            'font-weight="bold" font-size="%s" {st}>%s</text>' % (x, y, size, words))
    return (text.format(st='fill="none" stroke="%s" stroke-width="%d" stroke-linejoin="round"'
                        % (INK, outline)) + text.format(st='fill="%s"' % fill))


def logo():
    """The title banner, one of the few pictures with words in it."""
    w, h = 580, 190
    s = path("M20 70 L70 60 L70 150 L20 160 L40 114 Z", darker(RED, 0.2), 5)
    s += path("M560 70 L510 60 L510 150 L560 160 L540 114 Z", darker(RED, 0.2), 5)
    s += path("M60 44 Q290 10 520 44 L520 140 Q290 110 60 140 Z", RED, 6)
    s += path("M80 56 Q290 26 500 56", "none", 6, lighter(RED, 0.4))
    for x in (96, 484):
        s += path(gear_path(x, 92, 22, 16, 8), YELLOW, 4) + circle(x, 92, 6, INK, 0)
    s += title_text(290, 114, 76, "Boltwick", YELLOW, 14)
    s += sparkle(190, 40, 12) + sparkle(410, 150, 10)
    return s, w, h


def select_banner():
    """A title ribbon over robot selection, read as a heading: words on one flat band with its
    folded ends behind it, and nothing on it that looks like something to press."""
    s = path("M20 40 L60 34 L60 100 L20 106 L34 72 Z", darker(TEAL, 0.2), 5)
    s += path("M500 40 L460 34 L460 100 L500 106 L486 72 Z", darker(TEAL, 0.2), 5)
    s += path("M50 24 Q260 4 470 24 L470 96 Q260 78 50 96 Z", TEAL, 6)
    s += path("M70 34 Q260 16 450 34", "none", 5, lighter(TEAL, 0.4))
    s += title_text(260, 72, 44, "Pick a robot", CREAM, 10)
    s += sparkle(92, 60, 9) + sparkle(428, 58, 9)
    return s


def door(kind, opened):
    w, h = 330, 560
    frame = "#8a5a3b"
    s = rect(10, 10, w - 20, h - 20, 30, frame, 6)
    if opened:
        s += rect(34, 34, w - 68, h - 54, 16, "#3b2a22", 5)
        s += path("M%.1f 34 L%.1f 34 L%.1f %.1f L%.1f %.1f Z" % (34, 110, 110, h - 40, 34, h - 20),
                  lighter("#f7c873" if kind == "clean" else "#9ad1f0", 0.1), 5)
        glow = "#ffe9a8" if kind == "clean" else "#c9ecff"
        s += ellipse(200, h - 70, 90, 20, glow, 0, extra='opacity="0.6"')
    else:
        col = "#f7c873" if kind == "clean" else "#9ad1f0"
        s += rect(34, 34, w - 68, h - 54, 16, col, 5)
        s += rect(58, 300, w - 116, 190, 12, darker(col, 0.12), 4)
        s += circle(w - 62, 300, 13, YELLOW, 4)
    # The sign above tells what lies behind the door.
    s += circle(w / 2, 160, 84, CREAM, 6)
    if kind == "clean":
        # A wrench and soap bubbles: this door leads to the repair workshop.
        wrench = (rect(-11, -6, 22, 86, 11, "#8f8478", 5) + circle(0, -22, 28, "#8f8478", 5) +
                  rect(-10, -56, 20, 34, 3, CREAM, 0) + circle(0, 70, 5, CREAM, 0))
        s += group(wrench, "translate(%d 168) rotate(-40)" % (w / 2 - 10))
        for bx, by, br in ((w / 2 + 40, 118, 20), (w / 2 + 58, 160, 12), (w / 2 + 30, 190, 9)):
            s += circle(bx, by, br, "#bfe6fb", 4) + circle(bx - br * 0.35, by - br * 0.35,
                                                          br * 0.25, "#ffffff", 0)
    else:
        s += group(path(gear_path(0, 0, 46, 34, 10), TEAL, 5) + circle(0, 0, 14, CREAM, 5) +
                   path(gear_path(40, 40, 24, 17, 7), ORANGE, 4), "translate(%d 150)" % (w / 2 - 8))
    if opened:
        return group(s, extra='filter="url(#pressed)"'), w, h
    return s, w, h


def hub():
    """The dial button: half a disc on the left edge with a wrench on it."""
    w, h = L.HUB_W, L.HUB_H
    s = path("M0 4 A%d %d 0 0 1 0 %d Z" % (w - 4, h / 2 - 4, h - 4), ORANGE, 5)
    s += path("M0 24 A%d %d 0 0 1 %d %d" % (w - 24, h / 2 - 24, w - 26, h / 2 - 30), "none", 6,
              lighter(ORANGE, 0.45))
    s += group(path("M-6 24 L6 24 L6 -14 Q18 -20 18 -32 L10 -40 L6 -30 L-6 -30 L-10 -40 "
                    "L-18 -32 Q-18 -20 -6 -14 Z", CREAM, 4), "translate(36 %d) rotate(35)"
               % (h / 2 + 4))
    return s


def disc():
    """The dial disc: a half wheel whose rim carries the six tool slots."""
    w, h = L.DISC_W, L.DISC_H
    c = h / 2
    s = path("M0 3 A%d %d 0 0 1 0 %d Z" % (w - 3, c - 3, h - 3), "#8a5a3b", 5)
    s += path("M0 22 A%d %d 0 0 1 0 %d Z" % (w - 22, c - 22, h - 22), "#c98a4b", 4)
    s += path("M0 70 A%d %d 0 0 1 0 %d Z" % (w - 70, c - 70, h - 70), "#e6b07a", 4)
    for i in range(7):
        a = math.radians(-75 + 25 * i)
        s += circle((w - 12) * math.cos(a), c + (c - 12) * math.sin(a), 5, "#e6b07a", 0)
    return s


# The polish station's body figure: each region in a to-do look (grey, dashed outline) and a
# done look (coloured, shiny).

REGIONS = {
    "face": (90, 80, "face"), "chest": (100, 90, "box"), "lower-body": (90, 40, "box"),
    "hand-rite-up": (36, 70, "limb"), "hand-left-up": (36, 70, "limb"),
    "hand-rite-down": (36, 70, "limb"), "hand-left-down": (36, 70, "limb"),
    "leg-rite-up": (32, 70, "limb"), "leg-left-up": (32, 70, "limb"),
    "leg-rite-down": (42, 90, "foot"), "leg-left-down": (42, 90, "foot"),
}


def region(name, done):
    w, h, shape = REGIONS[name]
    fill = "#f39a3a" if done else "#d8d2ca"
    extra = "" if done else 'stroke-dasharray="9 6"'
    sw = 5
    if shape == "face":
        s = rect(4, 4, w - 8, h - 8, 20, fill, sw, INK, extra)
        eye = INK if done else "#9c948a"
        s += circle(w * 0.33, h * 0.45, 6, eye, 0) + circle(w * 0.67, h * 0.45, 6, eye, 0)
        if done:
            s += path("M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (w * 0.32, h * 0.66, w / 2, h * 0.86,
                                                           w * 0.68, h * 0.66), "none", 4)
    elif shape == "foot":
        s = path("M8 4 L%d 4 L%d %d L%d %d Q%d %d %d %d L4 %d Q4 %d 8 %d Z"
                 % (w - 10, w - 10, h - 30, w - 4, h - 18, w - 4, h - 4, w - 14, h - 4, h - 4,
                    h - 20, h - 30), fill, sw, INK, extra)
    else:
        s = rect(4, 4, w - 8, h - 8, min(w, h) / 3, fill, sw, INK, extra)
    if done:
        s += rect(10, 10, max(6, w * 0.18), h * 0.4, 3, lighter(fill, 0.5), 0)
        s += sparkle(w - 12, 12, min(w, h) * 0.22)
    return s


def popup_panel():
    w, h = 600, 460
    s = rect(8, 14, w - 16, h - 22, 40, darker("#c98a4b", 0.35), 0)
    s += rect(8, 8, w - 16, h - 22, 40, "#c98a4b", 6)
    s += rect(30, 30, w - 60, h - 66, 26, CREAM, 5)
    for x, y in ((30, 30), (w - 30, 30), (30, h - 36), (w - 30, h - 36)):
        s += circle(x, y, 10, YELLOW, 4)
    return s


def save_failed_sign():
    """A soft note beside a greyed camera: the picture could not be saved (a full disk)."""
    w, h = 360, 130
    s = rect(6, 12, w - 12, h - 18, 34, darker(CREAM, 0.25), 0)
    s += rect(6, 6, w - 12, h - 18, 34, CREAM, 5)
    cx, cy, r = 66, 60, 46
    s += circle(cx, cy, r, "#c9c0b6", 4)
    s += rect(cx - r * 0.6, cy - r * 0.32, r * 1.2, r * 0.8, 8, "#f2ede6", 4)
    s += circle(cx, cy + r * 0.08, r * 0.27, "#a39a90", 4)
    # A small round "no" mark, orange rather than red: nothing went wrong that the child did.
    s += circle(cx + 30, cy - 30, 15, ORANGE, 4)
    s += line(cx + 23, cy - 30, cx + 37, cy - 30, 5, CREAM)
    text = ('<text x="{x}" y="{y}" font-family="DejaVu Sans" font-weight="bold" font-size="30" '
            'fill="%s">{t}</text>' % INK)
    s += text.format(x=128, y=54, t="Could not") + text.format(x=128, y=90, t="save")
    return s, w, h


GATE_W, GATE_H = 560, 540
GATE_FILL_W, GATE_FILL_H = 300, 22


def gate_panel():
    """The parents' gate: a calm wooden frame, and the track the hold fills along the bottom."""
    w, h = GATE_W, GATE_H
    s = rect(8, 14, w - 16, h - 22, 40, darker("#8f8478", 0.35), 0)
    s += rect(8, 8, w - 16, h - 22, 40, "#8f8478", 6)
    s += rect(28, 28, w - 56, h - 62, 26, CREAM, 5)
    # The fill sits at 0.105 of the height from the bottom, centred (kHoldFillAt in the game).
    cy = h * (1 - 0.105)
    s += rect(w / 2 - GATE_FILL_W / 2 - 4, cy - GATE_FILL_H / 2 - 4, GATE_FILL_W + 8,
              GATE_FILL_H + 8, (GATE_FILL_H + 8) / 2, "#e8dfd2", 4)
    return s


def gate_fill():
    return rect(2, 2, GATE_FILL_W - 4, GATE_FILL_H - 4, (GATE_FILL_H - 4) / 2, ORANGE, 0)


def gate_hold():
    """The button a grown-up keeps a thumb on: a hand on an orange disc."""
    size = 150
    c = size / 2
    s = circle(c, c + 4, c - 8, darker(ORANGE, 0.35), 0)
    s += circle(c, c, c - 8, ORANGE, 5)
    # An open hand, palm and four fingers, pressed flat.
    s += rect(c - 24, c - 6, 48, 44, 16, CREAM, 4)
    for i, x in enumerate((c - 22, c - 9, c + 4, c + 17)):
        s += rect(x, c - 36 + abs(i - 1.5) * 4, 10, 36, 5, CREAM, 4)
    s += rect(c + 20, c + 2, 22, 10, 5, CREAM, 4)
    return s


def gate_number():
    size = 110
    s = rect(6, 10, size - 12, size - 14, 26, darker("#d5efff", 0.35), 0)
    s += rect(6, 6, size - 12, size - 14, 26, "#d5efff", 5)
    return s


def gate_close():
    size = 80
    c = size / 2
    s = circle(c, c + 3, c - 6, darker("#a39a90", 0.35), 0) + circle(c, c, c - 6, "#a39a90", 4)
    return s + line(c - 12, c - 12, c + 12, c + 12, 7, CREAM) + line(c - 12, c + 12, c + 12,
                                                                    c - 12, 7, CREAM)


def cp_popup_bg():
    w, h = 600, 420
    s = rect(8, 8, w - 16, h - 16, 36, "#fff8e8", 6)
    s += rect(8, 8, w - 16, 70, 36, YELLOW, 0)
    s += rect(8, 8, w - 16, h - 16, 36, "none", 6)
    s += path("M14 78 L586 78", "none", 5)
    return s


PROMOS = [
    # Three made-up apps of our own for the local promotion demo.
    ("#45b2a6", "fish"), ("#f39a3a", "rocket"), ("#a982d8", "castle"),
]


def promo(i):
    col, kind = PROMOS[i]
    # Opaque to the corners, on the popup's own cream: a copy saved without alpha stays clean.
    s = rect(0, 0, 300, 300, 0, "#fff8e8", 0)
    s += rect(6, 6, 288, 288, 60, col, 6)
    s += circle(150, 150, 104, lighter(col, 0.3), 0)
    if kind == "fish":
        s += ellipse(140, 150, 70, 44, "#ffd45c", 6)
        s += poly([(200, 150), (250, 110), (250, 190)], "#f39a3a", 6)
        s += circle(112, 140, 10, INK, 0) + circle(108, 136, 3, "#ffffff", 0)
        for x, y, r in ((80, 80, 10), (60, 110, 6), (96, 60, 7)):
            s += circle(x, y, r, "none", 4, "#ffffff")
    elif kind == "rocket":
        s += path("M150 50 Q200 100 190 190 L110 190 Q100 100 150 50 Z", "#fff6e0", 6)
        s += circle(150, 120, 20, "#4fb3e0", 5)
        s += poly([(110, 160), (80, 210), (112, 196)], "#e9573f", 5)
        s += poly([(190, 160), (220, 210), (188, 196)], "#e9573f", 5)
        s += path("M124 196 Q150 260 176 196 Z", "#ffd45c", 5)
    else:
        s += rect(80, 120, 140, 110, 6, "#fff6e0", 6)
        for x in (80, 130, 180):
            s += rect(x, 96, 40, 30, 4, "#fff6e0", 6)
        s += path("M130 230 L130 180 Q150 160 170 180 L170 230 Z", "#8a5a3b", 5)
        s += poly([(150, 40), (186, 70), (150, 70)], "#e9573f", 4) + line(150, 40, 150, 96, 5)
    return s


def photo_flash():
    """Plain white, stretched over the window for the camera flash and behind a thumbnail."""
    return rect(0, 0, 16, 16, 0, "#ffffff", 0)


def photo_badge(colour, icon):
    """A round badge on a taken picture's thumbnail: saved (a tick) or sent on (the share mark)."""
    c, r = 48, 42
    s = circle(c, c + 3, r, darker(colour, 0.35), 0)
    s += circle(c, c, r, colour, 5)
    return s + icon(c, c, r)


def saved_icon(c, cy, r):
    return path("M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (c - r * 0.45, cy, c - r * 0.12, cy + r * 0.34,
                                                      c + r * 0.48, cy - r * 0.32),
                "none", 9, CREAM)


CONFETTI = [("#f39a3a", "strip"), ("#45b2a6", "dot"), ("#a982d8", "strip"), ("#ffd45c", "star")]


def confetti(n):
    """One piece of the showcase's confetti, 40 x 40: a paper strip, a dot or a star."""
    colour, shape = CONFETTI[n - 1]
    if shape == "strip":
        return crect(20, 20, 30, 14, 4, colour, 3, extra='transform="rotate(-25 20 20)"')
    if shape == "dot":
        return circle(20, 20, 12, colour, 3)
    return poly(star(20, 20, 18, 8, 5, -90), colour, 3)
