# Looped while oil pours: glug-glug, four gulps a second on a low gurgle.
# Two seconds hold whole cycles (8 gulps, 360 periods of 180 Hz): a seamless loop.
source "$(dirname "$0")/lib.sh" "$@"
tone glug.wav synth 2 sine 180 synth 2 sine amod 4 vol 0.4
tone bubble.wav synth 2 sine 360 synth 2 square amod 8 vol 0.08
sox -q -m "$WORK/glug.wav" "$WORK/bubble.wav" "$WORK/out.wav"
encode out.wav
