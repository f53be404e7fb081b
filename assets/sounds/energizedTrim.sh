# Power flows into the robot: a rising buzz with a sparkle on top.
source "$(dirname "$0")/lib.sh" "$@"
tone buzz.wav synth 0.8 sawtooth 110-520 vol 0.5 lowpass 2200 tremolo 28 60 fade q 0.02 0.8 0.3 vol 0.5
tone spark.wav synth 0.5 sine 2093-3136 fade q 0.01 0.5 0.35 vol 0.1 pad 0.3
sox -q -m "$WORK/buzz.wav" "$WORK/spark.wav" "$WORK/out.wav"
encode out.wav
