# Looped while polishing: a bright rubbing swish, 6 strokes a second, with a faint shine tone.
# 1.5 s hold whole cycles (9 strokes, 660 periods of 440 Hz), so the loop joins without a click.
source "$(dirname "$0")/lib.sh" "$@"
tone swish.wav synth 1.5 pinknoise highpass 1500 lowpass 6000 tremolo 6 80 vol 0.7
tone shine.wav synth 1.5 sine 440 tremolo 6 50 vol 0.1
sox -q -m "$WORK/swish.wav" "$WORK/shine.wav" "$WORK/out.wav"
encode out.wav
