# Shared by the sound recipes: a scratch directory, a note maker and the MP3 writer.
# A recipe is run as `bash recipe.sh OUT.mp3`; everything it makes is mono at 22.05 kHz.
set -euo pipefail
OUT="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
RATE=22050

# tone FILE SOX-EFFECTS...: renders sox's synth and effects into a wav in the scratch dir.
tone() {
    local file="$1"
    shift
    sox -q -n -r "$RATE" -c 1 -b 16 "$WORK/$file" "$@"
}

# encode WAV: writes the finished sound as a small MP3 (48 kbit/s).
encode() {
    sox -q "$WORK/$1" -r "$RATE" -c 1 -C 48 "$OUT"
}
