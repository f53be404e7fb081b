# Shared by the sound recipes: a scratch directory, a note maker and the mastering MP3 writer.
# A recipe is run as `bash recipe.sh OUT.mp3`; everything it makes is mono at 22.05 kHz.
set -euo pipefail
OUT="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
RATE=22050
# Repeatable: noise and dither start from a fixed seed, so a rebuild makes the same file and the
# loudness figures listed in ../README.md hold.
export SOX_OPTS="-R"

# tone FILE SOX-EFFECTS...: renders sox's synth and effects into a wav in the scratch dir.
tone() {
    local file="$1"
    shift
    sox -q -n -r "$RATE" -c 1 -b 16 "$WORK/$file" "$@"
}

# encode WAV [music|effect]: writes the finished sound as a small MP3 (48 kbit/s), mastered to
# the loudness of its kind (effect unless told): see tools/loudness.py.
encode() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/../tools/loudness.py" master "$WORK/$1" "$OUT" \
        --kind "${2:-effect}"
}
