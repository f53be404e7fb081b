# A small wooden tick-tock for the settings button.
source "$(dirname "$0")/lib.sh" "$@"
tone a.wav synth 0.05 sine 1400 fade q 0.001 0.05 0.045 vol 0.45
tone b.wav synth 0.09 sine 900 fade q 0.001 0.09 0.08 vol 0.45 pad 0.04
sox -q "$WORK/a.wav" "$WORK/b.wav" "$WORK/out.wav"
encode out.wav
