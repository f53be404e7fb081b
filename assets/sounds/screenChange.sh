# A gentle whoosh with a little chime as the next screen slides in.
source "$(dirname "$0")/lib.sh" "$@"
tone air.wav synth 0.5 pinknoise lowpass 1600 highpass 300 fade q 0.22 0.5 0.26 vol 0.35
tone chime.wav synth 0.35 sine 1318.5 fade q 0.005 0.35 0.3 vol 0.18 pad 0.15
sox -q -m "$WORK/air.wav" "$WORK/chime.wav" "$WORK/out.wav"
encode out.wav
