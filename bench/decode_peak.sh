#!/usr/bin/env bash
# Peak memory (maximum resident set, whole process) of turning the 6000 × 4000
# benchmark photo into a screen's frame: the decoder's way against the obvious
# way, each in a process of its own under /usr/bin/time -v.
#   bench/decode_peak.sh [--check] [PROGRAM] [WIDTH HEIGHT]
# PROGRAM defaults to build/release/bench/helpers/decode_peak. With --check the
# script fails when ours / obvious is above the goal.
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/release/bench/helpers/decode_peak}
width=${2:-1920}
height=${3:-1080}
goal=0.5

[[ -x $program ]] || { echo "decode_peak.sh: no program at $program (build the release preset first)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "decode_peak.sh: /usr/bin/time is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$work/photo.jpg
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$program" make "$photo"

peak_kib() {
  /usr/bin/time -v "$program" "$1" "$photo" "$width" "$height" 2>"$work/$1.time" >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/$1.time"
}
ours=$(peak_kib ours)
obvious=$(peak_kib obvious)
ratio=$(awk -v a="$ours" -v b="$obvious" 'BEGIN { printf "%.3f", a / b }')
met=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g) ? "met" : "MISSED" }')
printf 'peak memory, %sx%s frame: ours %d KiB, obvious %d KiB, ratio %s (goal <= %s) %s\n' \
  "$width" "$height" "$ours" "$obvious" "$ratio" "$goal" "$met"
[[ $check == 0 || $met == met ]]
