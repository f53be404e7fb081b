#!/usr/bin/env python3
"""Writes the SVG source of every picture of the game.

  make_art.py --list               the picture names, one a line (without ".png")
  make_art.py --out DIR [--stamp F] writes DIR/<name>.svg, touching only files whose text changed
  make_art.py --sheet ASSET_DIR OUT.svg
                                   a contact sheet of the built PNGs, each with its file name
  make_art.py --working-ends OUT.h the tools' working ends as a C++ table for the game and the
                                   tests, written only when its text changed
"""

import argparse
import base64
import html
import os
import struct
import sys

sys.dont_write_bytecode = True  # Keep the source tree free of caches.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svgkit import document  # noqa: E402
import catalogue  # noqa: E402


def write_sources(out_dir, stamp):
    os.makedirs(out_dir, exist_ok=True)
    for name, (w, h, draw) in catalogue.pictures().items():
        body = draw()
        defs = ""
        if isinstance(body, tuple):
            body, defs = body
        text = document(w, h, body, defs)
        target = os.path.join(out_dir, name + ".svg")
        try:
            with open(target, encoding="utf-8") as old:
                if old.read() == text:
                    continue
        except OSError:
            pass
        with open(target + ".tmp", "w", encoding="utf-8") as new:
            new.write(text)
        os.replace(target + ".tmp", target)
    if stamp:
        with open(stamp, "w", encoding="utf-8") as s:
            s.write("ok\n")


def write_if_changed(target, text):
    try:
        with open(target, encoding="utf-8") as old:
            if old.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target + ".tmp", "w", encoding="utf-8") as new:
        new.write(text)
    os.replace(target + ".tmp", target)


def write_working_ends(target):
    """Fractions of each picture's size, x from the left and y from the bottom, as the game
    places children; the game and the tests read the table, never the numbers."""
    rows = []
    for name, (w, h, kind, (x, y, ew, eh)) in sorted(catalogue.working_ends().items()):
        rows.append('    {"%s.png", {%.6ff, %.6ff, %.6ff, %.6ff}, %s},'
                    % (name, x / w, 1 - (y + eh) / h, ew / w, eh / h,
                       "true" if kind == "round" else "false"))
    text = ("// Written by assets/tools/make_art.py from the art catalogue; do not edit.\n"
            "#pragma once\n\n#include \"engine/base/geometry.h\"\n\n"
            "namespace game::art {\n\n"
            "// Where a tool's picture does its work, as fractions of the picture's size (origin\n"
            "// lower left); a round working end is the circle that fills that rectangle.\n"
            "struct WorkingEnd {\n    const char* picture;\n    engine::Rect fractions;\n"
            "    bool round;\n};\n\n"
            "inline constexpr WorkingEnd kWorkingEnds[] = {\n%s\n};\n\n"
            "} // namespace game::art\n" % "\n".join(rows))
    write_if_changed(target, text)


def png_size(path):
    with open(path, "rb") as p:
        head = p.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG: " + path)
    return struct.unpack(">II", head[16:24])


def write_sheet(asset_dir, out):
    """Tiles of 180 x 200 with each picture fitted into 160 x 160 and its name below."""
    names = sorted(catalogue.pictures().keys(), key=str.lower)
    cols, tw, th = 10, 180, 200
    rows = (len(names) + cols - 1) // cols
    parts = []
    for i, name in enumerate(names):
        file = os.path.join(asset_dir, name + ".png")
        x, y = (i % cols) * tw, (i // cols) * th
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                     % (x + 4, y + 4, tw - 8, th - 8, "#e9e1d4" if (i + i // cols) % 2 else
                        "#d9cfc0"))
        if not os.path.exists(file):
            parts.append('<text x="%d" y="%d" fill="#c00" font-size="14">missing</text>'
                         % (x + 20, y + 80))
        else:
            w, h = png_size(file)
            s = min(160 / w, 160 / h, 1.0)
            dw, dh = w * s, h * s
            with open(file, "rb") as p:
                data = base64.b64encode(p.read()).decode("ascii")
            parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" '
                         'xlink:href="data:image/png;base64,%s"/>'
                         % (x + (tw - dw) / 2, y + 8 + (160 - dh) / 2, dw, dh, data))
            label = "%s.png  %dx%d" % (name, w, h)
        parts.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-size="10" '
                     'text-anchor="middle" fill="#2a1c12">%s</text>'
                     % (x + tw / 2, y + th - 14, html.escape(label if os.path.exists(file)
                                                            else name + ".png")))
    w, h = cols * tw, rows * th
    text = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d"><rect width="100%%" height="100%%" fill="#f7f1e6"/>%s</svg>\n'
            % (w, h, "".join(parts)))
    with open(out, "w", encoding="utf-8") as o:
        o.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--out")
    ap.add_argument("--stamp")
    ap.add_argument("--sheet", nargs=2, metavar=("ASSET_DIR", "OUT_SVG"))
    ap.add_argument("--working-ends")
    args = ap.parse_args()
    if args.list:
        for name in catalogue.pictures():
            print(name)
    if args.out:
        write_sources(args.out, args.stamp)
    if args.sheet:
        write_sheet(*args.sheet)
    if args.working_ends:
        write_working_ends(args.working_ends)


if __name__ == "__main__":
    main()
