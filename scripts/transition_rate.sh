#!/usr/bin/env bash
# Measures how many frames a transition presents per second in the runtime on
# a private Xvfb screen (goal: at least 50 at 1920x1080). The runtime writes
# one trace line per transition ("Transition presented N frames in M ms
# (F frames per second)"); this prints those lines.
#
#   scripts/transition_rate.sh [--build DIR] [--size WxH] [--speed S] [--effect N]... [--clock]
#
# Each effect (default: 5 "Slide From Left", 23 "Unfold From Left", 10
# "Door Open") runs between two sample photos at speed S (default 7, 2000 ms;
# 4 is 4000 ms, 10 is 500 ms). --clock shows a clock at the bottom right
# through the transitions (the sample logo as its face and hands), drawn on
# every presented frame. DIR holds the runtime, saverkit and make_samples
# (default: the release preset's folder, built first).
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=""
size=1920x1080
speed=7
effects=()
resources=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --effect) effects+=("${2:?--effect needs a number}"); shift ;;
    --speed) speed=${2:?--speed needs a number}; shift ;;
    --clock)
      resources=',
 "resources": {"o:clock:face": {"file": "logo.png"}, "o:clock:hand sec": {"file": "logo.png"},
               "o:clock:hand min": {"file": "logo.png"}, "o:clock:hand h": {"file": "logo.png"},
               "o:clock:position": {"int32": 5}, "o:clock:spacing": {"int32": 20}}' ;;
    -h|--help) sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
[[ ${#effects[@]} -gt 0 ]] || effects=(5 23 10)
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "--size needs WxH"
[[ $speed =~ ^([1-9]|10)$ ]] || die "--speed needs a number from 1 to 10"
find_runtime_programs "$build"

open_work_dir rate

"$make_samples" "$work/samples" >/dev/null
start_xvfb "${size}x24"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config"
status=0
for effect in "${effects[@]}"; do
  [[ $effect =~ ^[0-9]+$ ]] || die "--effect needs a number"
  cat >"$work/samples/rate.json" <<JSON
{"header": {"DefaultSeconds": 1, "DefaultEffectSpeed": $speed, "DefaultStretch": 6},
 "texts": {"0": "Rate", "17": "$(printf '\\u%04x' "$effect")"},
 "items": [{"file": "01-sunrise.jpg"}, {"file": "02-waves.png"}]$resources}
JSON
  "$saverkit" pack "$work/samples/rate.json" --runtime "$runtime" -o "$work/rate.scr" >/dev/null
  : >"$work/trace.log"
  SAVER_DEBUG_LOG="$work/trace.log" "$work/rate.scr" /s >"$work/rate.out" 2>&1 &
  saver_pid=$!
  # The first picture, then two or three transitions of the speed's length.
  durations=(15 10 6 4 3 3.5 2 1.5 1 0.5)
  sleep "$(awk -v d="${durations[$((speed - 1))]}" 'BEGIN { print (d < 2 ? 9 : 1 + 2.2 * (d + 1)) }')"
  stop_process "$saver_pid" 5
  saver_pid=""
  lines=$(grep '^Transition presented' "$work/trace.log" || true)
  [[ -n $lines ]] || { warn "effect $effect: no transition traced"; status=1; continue; }
  while IFS= read -r line; do say "effect $effect at $size${resources:+ with the clock}: ${line#Transition }"; done <<<"$lines"
done
exit $status
