# The gentle background tune: 16 bars of C, Am, F, G at 120 beats a minute (32 s), a plucked
# melody over a soft bass and sustained chords, mastered as music (below the effects). It loops
# back to its first bar.
source "$(dirname "$0")/lib.sh" "$@"
BEAT=0.5

# note KIND NAME LENGTH: makes (once) a note file and prints its path; "-" is a rest.
note() {
    local kind="$1" name="$2" len="$3"
    local file="$WORK/$kind-$name-$len.wav"
    if [ ! -f "$file" ]; then
        case "$kind:$name" in
            *:-) sox -q -n -r "$RATE" -c 1 -b 16 "$file" trim 0 "$len" ;;
            lead:*) sox -q -n -r "$RATE" -c 1 -b 16 "$file" \
                synth "$len" pluck "$name" fade q 0.004 "$len" 0.3 vol 0.5 ;;
            bass:*) sox -q -n -r "$RATE" -c 1 -b 16 "$file" \
                synth "$len" triangle "$name" fade q 0.01 "$len" 0.5 vol 0.35 ;;
            pad:*) sox -q -n -r "$RATE" -c 1 -b 16 "$file" \
                synth "$len" sine "$name" fade q 0.3 "$len" 0.5 vol 0.07 ;;
        esac
    fi
    echo "$file"
}

# track NAME KIND LENGTH NOTES...: plays the notes one after another.
track() {
    local name="$1" kind="$2" len="$3"
    shift 3
    local files=()
    for n in "$@"; do files+=("$(note "$kind" "$n" "$len")"); done
    sox -q "${files[@]}" "$WORK/$name.wav"
}

A="E5 G5 E5 C5  A4 C5 E5 C5  F5 E5 D5 C5  D5 B4 G4 -"
B="G5 E5 G5 C6  A5 G5 E5 C5  A5 G5 F5 A5  G5 F5 D5 B4"
END="G5 E5 G5 C6  A5 G5 E5 C5  A5 G5 F5 A5  D5 B4 C5 -"
# shellcheck disable=SC2086
track lead lead "$BEAT" $A $B $A $END
ROOTS="C3 G3 A2 E3 F2 C3 G2 D3"
# shellcheck disable=SC2086
track bass bass 1.0 $ROOTS $ROOTS $ROOTS $ROOTS
CHORD1="C4 A3 F3 G3" CHORD2="E4 C4 A3 B3" CHORD3="G4 E4 C4 D4"
# shellcheck disable=SC2086
track pad1 pad 2.0 $CHORD1 $CHORD1 $CHORD1 $CHORD1
# shellcheck disable=SC2086
track pad2 pad 2.0 $CHORD2 $CHORD2 $CHORD2 $CHORD2
# shellcheck disable=SC2086
track pad3 pad 2.0 $CHORD3 $CHORD3 $CHORD3 $CHORD3
sox -q -m "$WORK/lead.wav" "$WORK/bass.wav" "$WORK/pad1.wav" "$WORK/pad2.wav" "$WORK/pad3.wav" \
    "$WORK/mix.wav" vol 0.55
encode mix.wav music
