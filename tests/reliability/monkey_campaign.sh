#!/usr/bin/env bash
# The monkey's sanitizer campaign: 20,000 events for each seed below at its window size ("all":
# each launch picks one of the four sizes), several seeds at once, then the totals.
# Usage: tests/reliability/monkey_campaign.sh BOLTWICK_BINARY [PARALLEL] [OUTPUT_DIR]
# The binary is one built with -DBOLTWICK_SANITIZE=ON; leak checking is switched on here.
set -euo pipefail
binary="$1"
parallel="${2:-9}"
out="${3:-/tmp/boltwick-monkey-campaign}"
events="${EVENTS:-20000}"
mkdir -p "$out"

{
  for s in 1 2 $(seq 7 16); do echo "$s 768x1024"; done
  for s in 3 4 $(seq 17 26); do echo "$s 720x1280"; done
  for s in 5 6 $(seq 27 36); do echo "$s 640x1136"; done
  for s in 53 57 61; do echo "$s 720x1280"; done
  for s in 54 58 62; do echo "$s 640x1136"; done
  for s in $(seq 101 126); do echo "$s all"; done
} | xargs -P "$parallel" -L 1 sh -c '
  seed=$0 window=$1
  set -- --headless --monkey '"$events"' --seed "$seed" --quiet
  [ "$window" = all ] || set -- "$@" --window "$window"
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "'"$binary"'" "$@" > "'"$out"'/seed-$seed.txt" 2> "'"$out"'/seed-$seed.err"
  echo "$seed $?" >> "'"$out"'/exit-codes.txt"'

# Totals: events, seeds without failure, sanitizer reports, launches by size, screens visited.
awk '
  /^monkey: seed/ { events += $4; seeds++ }
  /^monkey: no failure/ { clean++ }
  /^monkey: window sizes/ { for (i = 4; i < NF; i += 2) { gsub(/[()]/, "", $(i + 1)); sizes[$i] += $(i + 1) } }
  /^monkey: screens visited/ { for (i = 4; i < NF; i += 2) screens[$i] += $(i + 1) }
  END {
    printf "events %d, seeds %d, without failure %d\n", events, seeds, clean
    printf "launches by window size:"; for (s in sizes) printf " %s %d", s, sizes[s]; print ""
    printf "screens visited:"; for (s in screens) printf " %s %d", s, screens[s]; print ""
  }' "$out"/seed-*.txt
reports=$(cat "$out"/seed-*.err | grep -c -E "LeakSanitizer|AddressSanitizer|runtime error" || true)
echo "sanitizer reports: $reports"
failed=$(awk '$2 != 0' "$out/exit-codes.txt" | wc -l)
echo "runs that exited non-zero: $failed"
[ "$failed" -eq 0 ] && [ "$reports" -eq 0 ]
