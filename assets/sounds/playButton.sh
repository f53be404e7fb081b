# A soft, rising "bloop" for the play and menu buttons.
source "$(dirname "$0")/lib.sh" "$@"
tone a.wav synth 0.16 sine 480-960 fade q 0.005 0.16 0.1 vol 0.55
tone b.wav synth 0.16 sine 960-1920 fade q 0.005 0.16 0.12 vol 0.12
sox -q -m "$WORK/a.wav" "$WORK/b.wav" "$WORK/out.wav"
encode out.wav
