# The battery lid sliding, ending in a soft clack.
source "$(dirname "$0")/lib.sh" "$@"
tone slide.wav synth 0.22 brownnoise lowpass 1200 fade q 0.03 0.22 0.08 vol 0.25
tone clack.wav synth 0.09 sine 240-110 fade q 0.002 0.09 0.07 vol 0.4
sox -q "$WORK/slide.wav" "$WORK/clack.wav" "$WORK/out.wav"
encode out.wav
