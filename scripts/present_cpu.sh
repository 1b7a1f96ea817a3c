#!/usr/bin/env bash
# Measures what putting the transitions' frames on screen costs the runtime:
# the process's CPU time (user + system, from /proc/PID/stat) during a show of
# crossfades on a private Xvfb screen, with the frames going through shared
# memory (the default) and through Qt's backing store (SAVER_PRESENT=qt),
# the two taking turns in one run. Prints each round's figures and the ratio
# shared memory / backing store (goal: at most 0.6 at 3840x2160).
#
#   scripts/present_cpu.sh [--build DIR] [--size WxH] [--seconds N] [--rounds N] [--cores LIST]
#
# The show crossfades (2000 ms) between two sample photos every second, so
# the measured seconds are nearly all transition. --cores pins the runtime
# and the X server (taskset -c LIST, e.g. 0,1). DIR holds the runtime,
# saverkit and make_samples (default: the release preset's folder, built first).
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=""
size=3840x2160
seconds=10
rounds=3
cores=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    --rounds) rounds=${2:?--rounds needs a number}; shift ;;
    --cores) cores=${2:?--cores needs a list of cores}; shift ;;
    -h|--help) sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "--size needs WxH"
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 2 ]] || die "--seconds needs a whole number of seconds, 2 or more"
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "--rounds needs a positive number"
find_runtime_programs "$build"
pin=()
[[ -n $cores ]] && pin=(taskset -c "$cores")

open_work_dir present

"$make_samples" "$work/samples" >/dev/null
# Crossfade (effect 115) at speed 7 (2000 ms), one second between transitions.
cat >"$work/samples/present.json" <<'JSON'
{"header": {"DefaultSeconds": 1, "DefaultEffectSpeed": 7, "DefaultStretch": 6, "DefaultExitESC": true},
 "texts": {"0": "Present", "17": "\u0073"},
 "items": [{"file": "01-sunrise.jpg"}, {"file": "02-waves.png"}]}
JSON
"$saverkit" pack "$work/samples/present.json" --runtime "$runtime" -o "$work/present.scr" >/dev/null

start_xvfb "${size}x24"
[[ -n $cores ]] && taskset -pc "$cores" "$XVFB_PID" >/dev/null
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config"
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure MODE: prints "PROGRAM_TICKS XSERVER_TICKS FRAMES_PER_SECOND" of one show.
measure() {
  export SAVER_DEBUG_LOG="$work/$1.log"
  : >"$SAVER_DEBUG_LOG"
  if [[ $1 == qt ]]; then
    SAVER_PRESENT=qt "${pin[@]}" "$work/present.scr" /s >"$work/$1.out" 2>&1 &
  else
    env -u SAVER_PRESENT "${pin[@]}" "$work/present.scr" /s >"$work/$1.out" 2>&1 &
  fi
  saver_pid=$!
  # Start-up and the first picture, until the first transition has begun.
  for _ in $(seq 1 100); do grep -q '^Frame presenter' "$SAVER_DEBUG_LOG" && break; sleep 0.1; done
  sleep 3
  kill -0 "$saver_pid" 2>/dev/null || die "the $1 show ended early: $(cat "$work/$1.out")"
  local before xbefore after xafter
  before=$(cpu_ticks "$saver_pid")
  xbefore=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  after=$(cpu_ticks "$saver_pid")
  xafter=$(cpu_ticks "$XVFB_PID")
  stop_process "$saver_pid" 5
  saver_pid=""
  local rate
  rate=$(sed -n 's/^Transition presented .*(\([0-9.]*\) frames per second)$/\1/p' "$SAVER_DEBUG_LOG" |
         awk '{s += $1; n++} END {printf "%.1f", n ? s / n : 0}')
  echo "$((after - before)) $((xafter - xbefore)) $rate"
}

say "Program CPU during crossfades at $size over $seconds s, $rounds round(s)${cores:+, pinned to cores $cores}"
ratios=()
frame_ratios=()
for round in $(seq 1 "$rounds"); do
  read -r shm_ticks shm_x shm_rate < <(measure shm)
  shm_line=$(grep -h '^Frame presenter' "$work/shm.log" || true)
  read -r qt_ticks qt_x qt_rate < <(measure qt)
  [[ $shm_line == "Frame presenter: shared memory" ]] || warn "the default show used: $shm_line"
  ratio=$(awk -v a="$shm_ticks" -v b="$qt_ticks" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')
  # The same per frame shown: the faster path shows more frames in the time.
  per_frame=$(awk -v a="$shm_ticks" -v ar="$shm_rate" -v b="$qt_ticks" -v br="$qt_rate" \
                  'BEGIN {printf "%.3f", (b > 0 && ar > 0 ? (a / ar) / (b / br) : 0)}')
  ratios+=("$ratio")
  frame_ratios+=("$per_frame")
  awk -v r="$round" -v a="$shm_ticks" -v ax="$shm_x" -v ar="$shm_rate" -v b="$qt_ticks" -v bx="$qt_x" \
      -v br="$qt_rate" -v hz="$ticks_per_second" -v s="$seconds" -v ratio="$ratio" -v per_frame="$per_frame" 'BEGIN {
        printf "round %d: shared memory %5.1f %% of a core (X %5.1f %%, %s frames/s), backing store %5.1f %% (X %5.1f %%, %s frames/s): ratio %s, per frame %s\n",
               r, 100 * a / (hz * s), 100 * ax / (hz * s), ar, 100 * b / (hz * s), 100 * bx / (hz * s), br, ratio,
               per_frame
      }'
done
# summary LABEL RATIO...: the median and the spread of the rounds.
summary() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '{v[NR] = $1} END {
    m = v[int((NR + 1) / 2)]
    printf "shared memory / backing store, %s: median %s, from %s to %s (goal <= 0.6: %s)\n",
           label, m, v[1], v[NR], (m <= 0.6 ? "met" : "MISSED")
  }'
}
summary "program CPU" "${ratios[@]}"
summary "program CPU per frame shown" "${frame_ratios[@]}"
