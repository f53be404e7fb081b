#!/usr/bin/env python3
"""Lays the built pictures out as the screens place them at 768 x 1024, for checking the art.

  preview_screens.py ASSET_DIR OUT_DIR

Writes one PNG per screen (menu, select, cell, polish, showcase, maker, final) and prints the
hit rectangles that decide whether a station can be finished, so sizes can be judged before
the game runs. Positions follow the layout rules of the screens, with the engine's
convention of y growing upwards.
"""

import base64
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import layout as L  # noqa: E402

W, H, K = L.WINDOW_W, L.WINDOW_H, L.K


def dx(x):
    return x * W / 728


class Screen:
    def __init__(self, assets):
        self.assets = assets
        self.items = []

    def size(self, name):
        with open(os.path.join(self.assets, name + ".png"), "rb") as p:
            w, h = struct.unpack(">II", p.read(24)[16:24])
        return w, h

    def put(self, name, x, y, scale=K, anchor=(0.5, 0.5), rot=0, opacity=1.0, full=False):
        """x, y in window points with y up; returns the bounding box (w, h) after scaling."""
        w, h = self.size(name)
        sx = sy = scale
        if full:
            sx, sy = W / w, H / h
        self.items.append((name, x, y, sx, sy, anchor, rot, opacity, w, h))
        return w * sx, h * sy

    def render(self, out):
        parts = []
        for name, x, y, sx, sy, (ax, ay), rot, op, w, h in self.items:
            with open(os.path.join(self.assets, name + ".png"), "rb") as p:
                data = base64.b64encode(p.read()).decode()
            parts.append(
                '<g transform="translate(%.2f %.2f) rotate(%.2f) scale(%.4f %.4f) '
                'translate(%.2f %.2f)" opacity="%.2f"><image width="%d" height="%d" '
                'xlink:href="data:image/png;base64,%s"/></g>'
                % (x, H - y, rot, sx, sy, -ax * w, -(1 - ay) * h, op, w, h, data))
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/'
               'xlink" width="%d" height="%d">%s</svg>' % (W, H, "".join(parts)))
        with open(out + ".svg", "w") as o:
            o.write(svg)
        subprocess.run(["rsvg-convert", "-o", out, out + ".svg"], check=True)
        os.remove(out + ".svg")


def robot_place(s):
    rw, rh = s.size("Character-dirty-1")
    ring_h = s.size("ring")[1] * K
    x, y = dx(384), 81.92 + ring_h + 0.3 * rh * K
    return x, y, rw, rh


def child(px, py, pw, ph, fx, fy):
    """A child at fractions of a K-scaled parent centred at (px, py)."""
    return px - pw * K / 2 + fx * pw * K, py - ph * K / 2 + fy * ph * K


def station(a, out, polish=False):
    s = Screen(a)
    s.put("cleaning-bg", W / 2, H / 2, full=True)
    x, y, rw, rh = robot_place(s)
    s.put("cleaning-table", x, y)
    s.put("Character-%s-2" % ("clean" if polish else "dirty"), x, y)
    if not polish:
        for n, (fx, fy) in L.SCREWS.items():
            s.items.insert(len(s.items) - 1, ("screw%d" % n, *child(x, y, rw, rh, fx, fy), K, K,
                                              (0.5, 0.5), 0, 1, *s.size("screw%d" % n)))
        for i, p in enumerate(L.DIRT):
            s.put("blackDirt%d" % (i + 1), *child(x, y, rw, rh, *p))
        for i, p in enumerate(L.DENTS):
            s.put("dent%d" % (i + 1), *child(x, y, rw, rh, *p))
        for i, p in enumerate(L.RUST):
            s.put("rust%d" % (i + 1), *child(x, y, rw, rh, *p))
        s.put("Dial-1", *child(x, y, rw, rh, *L.CHEST_DIAL))
        lw = s.size("cell1")[0] * K
        s.put("cell-black-space", x - 0.068 * lw, y + 0.088 * rh * K)
        s.put("cell1", x - 0.08 * lw, y + 0.088 * rh * K)
        s.put("tray", dx(122.88), 153.6)
        s.put("Cell", dx(122.88), 153.6)
        s.put("battery-help", dx(614.4), 778.24)
        s.put("Pelass", dx(153.6) + 170, 204.8)
        s.put("indicator", *child(x, y, rw, rh, 0.32, 0.76))
    else:
        s.put("Dial-1", x - 0.01 * rw * K, y + 0.2 * rh * K)
        zones = [(376.32, 768), (376.32, 552.96), (245.76, 552.96), (506.88, 552.96),
                 (222.72, 440.32), (529.92, 440.32), (376.32, 450.56), (307.2, 389.12),
                 (445.44, 389.12), (445.44, 204.8), (307.2, 204.8)]
        for zx, zy in zones:
            s.put("black_mask", dx(zx), zy, opacity=0.5)
        figure(s)
        s.put("polish-help", dx(614.4), 778.24)
        s.put("Polish-disc-2", dx(153.6), 204.8 + 0.45 * s.size("Polish-tool-1")[1] * K)
        s.put("Polish-tool-1", dx(153.6), 204.8)
    s.put("Emty-Butt2", 0.768 * W / 728, 788.48, anchor=(0, 0.5))
    dw, dh = s.size("Emty-Butt2")
    slots = [(0.29, 1.03), (0.72, 0.93), (1.0, 0.72), (1.04, 0.36), (0.8, 0.06), (0.3, -0.03)]
    icons = ["Bettry-1", "Hammer-1", "Cleaning-1", "Oil-1", "Pelass-1", "Polish-1"]
    for (fx, fy), icon in zip(slots, icons):
        s.put(icon, fx * dw * K, 788.48 - dh * K / 2 + fy * dh * K,
              opacity=1 if icon != "Bettry-1" else 0.6)
    s.put("Emty-Butt", 0.768 * W / 728, 788.48, anchor=(0, 0.5))
    s.put("Setting-button-1", 682, 928.4)
    s.render(out)


def figure(s):
    def size(n, div):
        w, h = s.size(n)
        return w * K / div, h * K / div
    names = ["face", "chest", "hand-left-up", "hand-left-down", "hand-rite-up", "hand-rite-down",
             "lower-body", "leg-left-up", "leg-left-down", "leg-rite-up", "leg-rite-down"]
    sz = {n: size(n + "R", 1.9 if n.endswith("-down") and n.startswith("leg") else 1.5)
          for n in names}
    pos = {"face": (dx(637.44), 634.88)}
    fx, fy = pos["face"]
    pos["chest"] = (fx, fy - sz["chest"][1])
    cx, cy = pos["chest"]
    pos["hand-left-up"] = (cx + sz["hand-left-up"][0] + 0.3 * sz["chest"][0], cy)
    lx, ly = pos["hand-left-up"]
    pos["hand-left-down"] = (lx + 0.3 * sz["hand-left-down"][0],
                             ly - 0.75 * sz["hand-left-down"][1])
    pos["hand-rite-up"] = (cx - sz["hand-rite-up"][0] - 0.3 * sz["chest"][0], cy)
    rx, ry = pos["hand-rite-up"]
    pos["hand-rite-down"] = (rx - 0.3 * sz["hand-rite-down"][0],
                             ry - 0.75 * sz["hand-rite-down"][1])
    pos["lower-body"] = (cx, cy - 0.3 * sz["chest"][1] - sz["lower-body"][1])
    bx, by = pos["lower-body"]
    for side, k in (("left", 1), ("rite", -1)):
        up, down = "leg-%s-up" % side, "leg-%s-down" % side
        pos[up] = (bx + k * sz[up][0], by - 0.8 * sz[up][1])
        ux, uy = pos[up]
        pos[down] = (ux + k * 0.02 * sz[down][0], uy - 0.8 * sz[down][1])
    for i, n in enumerate(names):
        div = 1.9 if n in ("leg-left-down", "leg-rite-down") else 1.5
        s.put(n + ("R" if i % 2 else ""), *pos[n], scale=K / div, opacity=0.8)


def menu(a, out):
    s = Screen(a)
    s.put("Splash-bg-2", W / 2, H / 2, full=True)
    ring_w, ring_h = s.put("ring", dx(367.104), 81.92)
    rw, rh = [v * K for v in s.size("Character")]
    rx, ry = dx(367.104) - 0.13 * rw, 81.92 + ring_h + 0.28 * rh
    s.put("Character", rx, ry)
    s.put("Logo", W / 2, 0.91 * H)
    hw, hh = [v * K for v in s.size("Head")]
    nw = s.size("Hand")[0] * K
    s.put("Head", rx + 0.515 * rw - 0.57 * hw, ry + 0.35 * rh)
    s.put("Hand", rx + rw - 0.25 * nw, ry + 0.02 * rh)
    s.put("Spark", rx - 0.515 * rw - 0.57 * hw + 0.85 * hw, ry + 0.35 * rh + 0.25 * hh)
    s.put("More-Games-1", 0.2 * W, 0.1 * H)
    s.put("Play-Butt-1", 0.5 * W, 0.4 * H)
    s.render(out)


def select(a, out, final_ring=False):
    s = Screen(a)
    s.put("BG1", W / 2, H / 2, full=True)
    s.put("character-select-banner", W / 2, 0.91 * H)
    _, ring_h = s.put("ring", dx(384), 81.92)
    rh = s.size("Char-select-1")[1] * K
    s.put("Char-select-3", dx(384), 81.92 + ring_h + 0.295 * rh)
    s.put("Back-button-1", dx(92.16), 174.08)
    s.put("Next-button-1", dx(637.44), 174.08)
    s.render(out)


def showcase(a, out):
    s = Screen(a)
    s.put("BG1", W / 2, H / 2, full=True)
    s.put("ring", dx(384), 81.92)
    x, y, rw, rh = robot_place(s)
    s.put("Character-clean-4", x, y)
    s.put("Dial-1", x - 0.01 * rw * K, y + 0.2 * rh * K)
    s.put("Next-button-1", dx(614.4), 174.08)
    s.put("Setting-button-1", 682, 928.4)
    s.render(out)


def robot_parts(s, ring_y, variant, markers, table):
    """The robot assembly, rooted at the chest; returns the window rectangles of the targets."""
    ring_h = s.size("ring")[1] * K
    cw, ch = s.size("Character-%d-Chest" % variant)
    cx, cy = dx(384), ring_y + ring_h + 1.293 * ch * K
    if table:
        s.put("making-table", dx(384), ring_y + ring_h + ch * K)
    rects = {}

    def part(name, parent, fx, fy, z_behind):
        pw, ph, px, py = parent
        w, h = s.size("Character-%d-%s" % (variant, name))
        x, y = child(px, py, pw, ph, fx, fy)
        return (w, h, x, y)

    chest = (cw, ch, cx, cy)
    hands = part("Hands", chest, 0.5, 0.14, True)
    legs = part("Legs", chest, 0.5, -0.54, True)
    head = part("Head", chest, 0.5, 1.3, False)
    nose = part("Nose", head, 0.5, 0.38, False)
    eyes = part("Eyes", head, 0.5, 0.48, False)
    s.put("Character-%d-Hands" % variant, hands[2], hands[3])
    s.put("Character-%d-Legs" % variant, legs[2], legs[3])
    s.put("Character-%d-Chest" % variant, cx, cy)
    s.put("Dial-1", *child(cx, cy, cw, ch, 0.49, 0.75))
    s.put("Character-%d-Head" % variant, head[2], head[3])
    s.put("Character-%d-Nose" % variant, nose[2], nose[3])
    s.put("Character-%d-Eyes" % variant, eyes[2], eyes[3])
    c = s.size("collide")[0]
    for key, parent, fx, fy, k in (("chest", chest, 0.5, 0.9, 1), ("hands", hands, 0.2, 0.95, 2),
                                   ("legs", legs, 0.2, 0.95, 2), ("head", head, 0.3, 0.2, 2),
                                   ("nose", nose, 0.3, 0.3, 2)):
        x, y = child(parent[2], parent[3], parent[0], parent[1], fx, fy)
        if markers:
            s.put("collide", x, y, scale=K * K * k if k == 2 else K)
        size = c * (K * k if k == 2 else 1)
        rects[key] = (x, y, size, size)
    ew, eh = s.size("Character-%d-Eyes" % variant)
    rects["eyes"] = (eyes[2], eyes[3], ew, eh)
    return rects


def maker(a, out):
    s = Screen(a)
    s.put("making-bg", W / 2, H / 2, full=True)
    rects = robot_parts(s, 122.88, 2, True, True)
    mw, mh = s.size("Cutter-1")
    b = s.size("Cutter-2")[0]
    ok = True
    for key, row in (("nose", 821.248), ("head", 821.248), ("eyes", 821.248), ("chest", 716.8),
                     ("hands", 696.32), ("legs", 532.48)):
        by = row - mh * K / 2 + 0.05 * mh * K
        lo, hi = by, by + b
        tx, ty, tw, th = rects[key]
        meets = ty <= hi and ty + th >= lo
        ok = ok and meets
        print("maker %-5s row %.1f blade band %.1f..%.1f target %.1f..%.1f %s"
              % (key, row, lo, hi, ty, ty + th, "meets" if meets else "MISSES"))
    s.put("Cutter-2", 560 - mw * K / 2 + 0.002 * mw * K, 716.8 - mh * K / 2 + 0.05 * mh * K,
          scale=K, anchor=(0.52, 0.485))
    s.put("Cutter-1", 560, 716.8)
    s.put("Emty-Butt2", 0.768 * W / 728, 788.48, anchor=(0, 0.5))
    dw, dh = s.size("Emty-Butt2")
    slots = [(0.29, 1.03), (0.72, 0.93), (1.0, 0.72), (1.04, 0.36), (0.8, 0.06), (0.3, -0.03)]
    for (fx, fy), icon in zip(slots, ["Nose-2", "Head-1", "Eye 1", "Chest-1", "Hand-1", "Leg-1"]):
        s.put(icon, fx * dw * K, 788.48 - dh * K / 2 + fy * dh * K)
    s.put("Emty-Butt", 0.768 * W / 728, 788.48, anchor=(0, 0.5))
    s.put("Next-button-1", dx(99.84), 225.28)
    s.render(out)
    return ok


def final(a, out):
    s = Screen(a)
    s.put("BG1", W / 2, H / 2, full=True)
    s.put("ring", dx(384), 81.92)
    robot_parts(s, 81.92, 3, False, False)
    s.put("facebook", 0.15 * W, 0.2 * H)
    s.put("camra", 0.85 * W, 0.2 * H)
    s.put("Next-Robot-button-1", 0.15 * W, 0.85 * H)
    s.render(out)


def popup(a, out):
    s = Screen(a)
    s.put("making-bg", W / 2, H / 2, full=True)
    px, py = dx(368.64), 563.2
    pw, ph = s.size("Popup")
    s.put("Popup", px, py)
    for n, (fx, fy) in enumerate([(0.2, 0.52), (0.4, 0.52), (0.6, 0.52), (0.8, 0.52)]):
        s.put("Popup-%d-arm" % (n + 1), *child(px, py, pw, ph, fx, fy))
    s.render(out)


def main():
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    menu(assets, os.path.join(out, "menu.png"))
    select(assets, os.path.join(out, "select.png"))
    station(assets, os.path.join(out, "cell.png"))
    station(assets, os.path.join(out, "polish.png"), polish=True)
    showcase(assets, os.path.join(out, "showcase.png"))
    ok = maker(assets, os.path.join(out, "maker.png"))
    final(assets, os.path.join(out, "final.png"))
    popup(assets, os.path.join(out, "popup.png"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
