# Looped while the rotary brush scrubs: a brushing hiss pulsing 8 times a second over a hum.
# Two seconds hold whole cycles of both (16 pulses, 220 hum periods), so the loop is seamless.
source "$(dirname "$0")/lib.sh" "$@"
tone hiss.wav synth 2 brownnoise highpass 400 lowpass 3000 tremolo 8 70 vol 0.4
tone hum.wav synth 2 sine 110 vol 0.12
sox -q -m "$WORK/hiss.wav" "$WORK/hum.wav" "$WORK/out.wav"
encode out.wav
