#!/usr/bin/env python3
"""Measures and masters the loudness of the game's sounds with ffmpeg's EBU R128 meter.

  loudness.py master IN.wav OUT.mp3 --kind music|effect
        writes the sound as a mono 22.05 kHz MP3 at 48 kbit/s, with one gain that brings it to
        its target (music -20 LUFS integrated, effects -16 LUFS short-term) unless that would
        push its true peak above -1 dBTP; then the peak decides
  loudness.py measure FILE --kind music|effect
        prints "loudness=<LUFS> true_peak=<dBTP>" as the asset test and the table read them

Music is measured as integrated loudness over the whole tune. An effect is measured as it is
heard when it repeats: the highest short-term (3 s) loudness of the sound played over and over,
which for a one-shot shorter than the window is its loudness over its own length.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

TARGETS = {"music": -20.0, "effect": -16.0}
PEAK_CEILING = -1.0
# The MP3 encoder moves peaks a little; mastering aims this far under the ceiling.
PEAK_MARGIN = 0.5
EFFECT_REPEATS = 30
RATE = "22050"
BITRATE = "48"

_FRAME = re.compile(r"\bS:\s*(-?[\d.]+|-?inf)")
_INTEGRATED = re.compile(r"Integrated loudness:\s*\n\s*I:\s*(-?[\d.]+) LUFS")
_PEAK = re.compile(r"True peak:\s*\n\s*Peak:\s*(-?[\d.]+|-inf) dBFS")


def _number(text):
    return -math.inf if text.endswith("inf") else float(text)


def measure(path, kind):
    """Returns (loudness in LUFS, true peak in dBTP) of the file, as the kind is measured."""
    command = ["ffmpeg", "-nostdin", "-hide_banner", "-nostats"]
    if kind == "effect":
        # Enough repeats for whole 3-second windows of even the shortest click (0.2 s).
        command += ["-stream_loop", str(EFFECT_REPEATS)]
    command += ["-i", path, "-filter_complex", "ebur128=peak=true:framelog=info", "-f", "null", "-"]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"loudness: ffmpeg cannot read {path}: {result.stderr.strip()[-300:]}")
    log = result.stderr
    summary = log[log.rfind("Summary:"):]
    peak = _PEAK.search(summary)
    if not peak:
        sys.exit(f"loudness: no true peak measured for {path}")
    if kind == "music":
        found = _INTEGRATED.search(summary)
        if not found:
            sys.exit(f"loudness: no integrated loudness measured for {path}")
        loudness = float(found.group(1))
    else:
        frames = [_number(m.group(1)) for m in _FRAME.finditer(log[:log.rfind("Summary:")])]
        if not frames:
            sys.exit(f"loudness: no short-term loudness measured for {path}")
        loudness = max(frames)
    return loudness, _number(peak.group(1))


def _encode(wav, mp3, gain_db):
    subprocess.run(["sox", "-q", wav, "-r", RATE, "-c", "1", "-C", BITRATE, mp3, "gain",
                    f"{gain_db:.2f}"], check=True)


def master(wav, mp3, kind):
    target = TARGETS[kind]
    loudness, peak = measure(wav, kind)
    if math.isinf(loudness) or math.isinf(peak):
        sys.exit(f"loudness: {wav} is silent")
    gain = min(target - loudness, PEAK_CEILING - PEAK_MARGIN - peak)
    # The MP3's own figures count: encode, measure what the encoder made, correct, a few times.
    with tempfile.TemporaryDirectory() as work:
        trial = os.path.join(work, "trial.mp3")
        for _ in range(4):
            _encode(wav, trial, gain)
            loudness, peak = measure(trial, kind)
            step = min(target - loudness, PEAK_CEILING - PEAK_MARGIN - peak)
            if abs(step) < 0.1:
                break
            gain += step
        os.replace(trial, mp3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("action", choices=["master", "measure"])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--kind", choices=sorted(TARGETS), required=True)
    args = parser.parse_args()
    if args.action == "master":
        if len(args.files) != 2:
            parser.error("master takes IN.wav OUT.mp3")
        master(args.files[0], args.files[1], args.kind)
    else:
        for path in args.files:
            loudness, peak = measure(path, args.kind)
            print(f"loudness={loudness:.1f} true_peak={peak:.1f}")


if __name__ == "__main__":
    main()
