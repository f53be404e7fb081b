# A soft "bonk" on metal: a falling thump and a short ring.
source "$(dirname "$0")/lib.sh" "$@"
tone thump.wav synth 0.2 sine 230-80 fade q 0.001 0.2 0.17 vol 0.7
tone ring.wav synth 0.3 sine 1210 sine 1730 fade q 0.001 0.3 0.28 vol 0.08
tone tap.wav synth 0.03 pinknoise lowpass 2500 fade q 0.001 0.03 0.025 vol 0.4
sox -q -m "$WORK/thump.wav" "$WORK/ring.wav" "$WORK/tap.wav" "$WORK/out.wav"
encode out.wav
