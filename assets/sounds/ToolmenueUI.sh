# The tool dial's ratchet: five soft clicks as the disc turns.
source "$(dirname "$0")/lib.sh" "$@"
tone click.wav synth 0.02 square 420 vol 0.5 lowpass 2500 fade q 0.001 0.02 0.016 vol 0.3 pad 0 0.06
sox -q "$WORK/click.wav" "$WORK/out.wav" repeat 4
encode out.wav
