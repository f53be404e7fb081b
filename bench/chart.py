#!/usr/bin/env python3
"""Draws the benchmark's JSON output as a bar chart: each screen's full frame through the engine
beside the same composites straight to pixman and through SDL2's software renderer, at both
window sizes. Writes an SVG and, through rsvg-convert, a PNG, and prints the table of figures as Markdown.

    bench/chart.py results.json[,more.json] docs/performance-chart.png
"""
import json
import subprocess
import sys

FAMILIES = [("Frame", "engine", "#2e7d32"),
            ("FramePixmanDirect", "pixman direct", "#1565c0"),
            ("FrameSdlSoftware", "SDL2 software", "#c62828")]
SIZES = ["768x1024", "1536x2048"]


def load(path):
    with open(path) as f:
        data = json.load(f)
    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or "error_occurred" in b:
            continue
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        times[b["name"]] = b["real_time"] * scale
    return times


def screens_of(times):
    seen = []
    for name in times:
        parts = name.split("/")
        if parts[0] == "Frame" and len(parts) == 3 and parts[1] not in seen:
            seen.append(parts[1])
    return seen


def svg(times):
    screens = screens_of(times)
    bar, gap, group_gap = 9, 2, 30
    group = len(FAMILIES) * (bar + gap) + group_gap
    left, top, panel_h = 70, 50, 260
    width = left + len(screens) * group + 90
    height = top + len(SIZES) * (panel_h + 70) + 30
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="DejaVu Sans" font-size="11">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{left}" y="22" font-size="15">Full frame of each screen, milliseconds '
           f'(one core; lower is better)</text>']
    for i, (_, label, colour) in enumerate(FAMILIES):
        x = left + i * 150
        out.append(f'<rect x="{x}" y="30" width="12" height="12" fill="{colour}"/>')
        out.append(f'<text x="{x + 16}" y="40">{label}</text>')
    for p, size in enumerate(SIZES):
        y0 = top + p * (panel_h + 70) + 20
        values = [times.get(f"{f}/{s}/{size}", 0) for s in screens for f, _, _ in FAMILIES]
        peak = max(values + [1e-9])
        budget = 5.0 if size == "768x1024" else 16.0
        peak = max(peak, budget) * 1.1
        out.append(f'<text x="{left}" y="{y0 - 4}" font-size="13">{size}</text>')
        out.append(f'<line x1="{left}" y1="{y0 + panel_h}" x2="{width - 20}" '
                   f'y2="{y0 + panel_h}" stroke="black"/>')
        for tick in range(0, int(peak) + 1, max(1, int(peak // 5))):
            ty = y0 + panel_h - tick / peak * panel_h
            out.append(f'<line x1="{left - 4}" y1="{ty:.1f}" x2="{width - 20}" y2="{ty:.1f}" '
                       f'stroke="#ddd"/>')
            out.append(f'<text x="{left - 8}" y="{ty + 4:.1f}" text-anchor="end">{tick}</text>')
        by = y0 + panel_h - budget / peak * panel_h
        out.append(f'<line x1="{left}" y1="{by:.1f}" x2="{width - 4}" y2="{by:.1f}" '
                   f'stroke="#ef6c00" stroke-dasharray="6,4"/>')
        # Written beyond the last bars, so no bar covers it.
        out.append(f'<text x="{width - 4}" y="{by - 4:.1f}" text-anchor="end" '
                   f'fill="#ef6c00">budget {budget:g} ms</text>')
        for s_index, screen in enumerate(screens):
            gx = left + 10 + s_index * group
            for f_index, (family, _, colour) in enumerate(FAMILIES):
                value = times.get(f"{family}/{screen}/{size}", 0)
                h = value / peak * panel_h
                x = gx + f_index * (bar + gap)
                out.append(f'<rect x="{x}" y="{y0 + panel_h - h:.1f}" width="{bar}" '
                           f'height="{h:.1f}" fill="{colour}"/>')
            out.append(f'<text x="{gx + 15}" y="{y0 + panel_h + 14}" text-anchor="middle">'
                       f'{screen}</text>')
    out.append("</svg>")
    return "\n".join(out)


def table(times):
    def ms(name):
        return f"{times[name]:.3g}" if name in times else "–"
    rows = ["| screen | size | Frame | pixman direct | SDL2 software | DragFrame |",
            "|---|---|---:|---:|---:|---:|"]
    for size in SIZES:
        for screen in screens_of(times):
            rows.append(f"| {screen} | {size} | {ms(f'Frame/{screen}/{size}')} | "
                        f"{ms(f'FramePixmanDirect/{screen}/{size}')} | "
                        f"{ms(f'FrameSdlSoftware/{screen}/{size}')} | "
                        f"{ms(f'DragFrame/{screen}/{size}')} |")
    rows += ["", "| benchmark | ms |", "|---|---:|"]
    for name in times:
        if name.split("/")[0] in ("MemcpyFrame", "Erase", "SavePicture", "Launch",
                                  "TypicalRunSimulated", "TypicalRunDrawn"):
            rows.append(f"| {name} | {times[name]:.3g} |")
    return "\n".join(rows)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    times = {}
    for path in sys.argv[1].split(","):
        times.update(load(path))
    png = sys.argv[2]
    svg_path = png[:-4] + ".svg" if png.endswith(".png") else png + ".svg"
    with open(svg_path, "w") as f:
        f.write(svg(times))
    subprocess.run(["rsvg-convert", "-o", png, svg_path], check=True)
    print(table(times))


if __name__ == "__main__":
    main()
