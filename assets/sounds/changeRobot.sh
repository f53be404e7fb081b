# Two quick plucked notes going up: the next robot rolls in.
source "$(dirname "$0")/lib.sh" "$@"
tone a.wav synth 0.1 pluck E5 fade q 0.002 0.1 0.06 vol 0.4
tone b.wav synth 0.22 pluck A5 fade q 0.002 0.22 0.18 vol 0.4
sox -q "$WORK/a.wav" "$WORK/b.wav" "$WORK/out.wav"
encode out.wav
