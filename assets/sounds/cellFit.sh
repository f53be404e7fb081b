# The cell snaps in: a click and a bright little ding.
source "$(dirname "$0")/lib.sh" "$@"
tone snap.wav synth 0.04 square 700 vol 0.5 lowpass 3000 fade q 0.001 0.04 0.03 vol 0.35
tone ding.wav synth 0.45 sine 1568 sine 2349 fade q 0.003 0.45 0.4 vol 0.22
sox -q "$WORK/snap.wav" "$WORK/ding.wav" "$WORK/out.wav"
encode out.wav
