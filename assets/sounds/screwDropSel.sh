# A screw lands on the tray: tink, and a smaller tink as it settles.
source "$(dirname "$0")/lib.sh" "$@"
tone a.wav synth 0.16 sine 2637 sine 3951 fade q 0.001 0.16 0.15 vol 0.28
tone b.wav synth 0.22 sine 2489 sine 3729 fade q 0.001 0.22 0.2 vol 0.14
sox -q "$WORK/a.wav" "$WORK/b.wav" "$WORK/out.wav"
encode out.wav
