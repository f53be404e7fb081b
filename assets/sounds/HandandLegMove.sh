# A friendly servo whirr while the mascot's head and hand swing in.
source "$(dirname "$0")/lib.sh" "$@"
tone motor.wav synth 1.1 sawtooth 170-260 lowpass 900 tremolo 16 50 fade q 0.08 1.1 0.3 vol 0.28
tone hum.wav synth 1.1 sine 85-130 fade q 0.08 1.1 0.3 vol 0.25
sox -q -m "$WORK/motor.wav" "$WORK/hum.wav" "$WORK/out.wav"
encode out.wav
