# The repaired robot shows off: a quick rising arpeggio (C, E, G, C) and a bright sparkle.
source "$(dirname "$0")/lib.sh" "$@"
tone c.wav synth 0.1 pluck C5 fade q 0.002 0.1 0.05 vol 0.4
tone e.wav synth 0.1 pluck E5 fade q 0.002 0.1 0.05 vol 0.4
tone g.wav synth 0.1 pluck G5 fade q 0.002 0.1 0.05 vol 0.4
tone top.wav synth 0.45 pluck C6 fade q 0.002 0.45 0.35 vol 0.45
tone shine.wav synth 0.75 sine 2093-3520 fade q 0.01 0.75 0.5 vol 0.06 pad 0.3
sox -q "$WORK/c.wav" "$WORK/e.wav" "$WORK/g.wav" "$WORK/top.wav" "$WORK/arp.wav"
sox -q -m "$WORK/arp.wav" "$WORK/shine.wav" "$WORK/out.wav"
encode out.wav
