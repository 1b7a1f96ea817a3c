#!/usr/bin/env bash
# Measures what the slide animation costs the runtime: the process's CPU time
# (user + system, from /proc/PID/stat) over a few seconds of one slide on a
# private Xvfb screen, as a share of one core.
#
#   scripts/animation_cpu.sh [--build DIR] [--size WxH] [--seconds N]
#
# Four slides of a photo filling the screen: a still picture without slow
# motion (goal: at most 2 % of a core, nothing moves so nothing is redrawn),
# the same with a clock (goal: at most 2 %, one redraw a second),
# the same with zoom, pan and tilt (goal: at most 60 % at 60 redraws a
# second) and an animated GIF. DIR holds the runtime and saverkit (default:
# the release preset's folder, built first).
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=""
size=1920x1080
seconds=10
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    -h|--help) sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "--size needs WxH"
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 2 ]] || die "--seconds needs a whole number of seconds, 2 or more"
find_runtime_programs "$build"

open_work_dir cpu

"$make_samples" "$work/samples" >/dev/null
# A slide that lasts 1000 s: its slow motion runs all through the measurement.
pack() {  # pack NAME ITEM ZOOM
  cat >"$work/samples/$1.json" <<JSON
{"header": {"DefaultSeconds": 1000, "SlideZoomPan": $3, "SlideZoomTilt": $3, "DefaultStretch": 6,
            "DefaultExitESC": true},
 "texts": {"0": "$1"},
 "items": [{"file": "$2"}]}
JSON
  "$saverkit" pack "$work/samples/$1.json" --runtime "$runtime" -o "$work/$1.scr" >/dev/null
}
pack still 01-sunrise.jpg false
pack motion 01-sunrise.jpg true
pack gif 06-spinner.gif false
# The still slide with a clock at the bottom right: the logo stands in for
# its face and its three hands (the hands turn it, the second hand each second).
cat >"$work/samples/clock.json" <<JSON
{"header": {"DefaultSeconds": 1000, "DefaultStretch": 6, "DefaultExitESC": true},
 "texts": {"0": "clock"},
 "items": [{"file": "01-sunrise.jpg"}],
 "resources": {"o:clock:face": {"file": "logo.png"}, "o:clock:hand sec": {"file": "logo.png"},
               "o:clock:hand min": {"file": "logo.png"}, "o:clock:hand h": {"file": "logo.png"},
               "o:clock:position": {"int32": 5}, "o:clock:spacing": {"int32": 20}}}
JSON
"$saverkit" pack "$work/samples/clock.json" --runtime "$runtime" -o "$work/clock.scr" >/dev/null

start_xvfb "${size}x24"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" HOME="$work"
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {  # measure NAME GOAL_PERCENT
  export SAVER_DEBUG_LOG="$work/$1.log"
  "$work/$1.scr" /s >"$work/$1.out" 2>&1 &
  saver_pid=$!
  sleep 3  # start-up, the first frame and the first second of the slide
  kill -0 "$saver_pid" 2>/dev/null || die "the $1 show ended early: $(cat "$work/$1.out")"
  local before xbefore after xafter
  before=$(cpu_ticks "$saver_pid")
  xbefore=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  after=$(cpu_ticks "$saver_pid")
  xafter=$(cpu_ticks "$XVFB_PID")
  # Esc ends the show properly, so the animation timer reports its frames.
  command -v xdotool >/dev/null 2>&1 && xdotool key Escape
  for _ in $(seq 1 100); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
  stop_process "$saver_pid" 5
  saver_pid=""
  local frames
  frames=$(sed -n 's/^.*GifTimer drew \([0-9]*\) frames from \([0-9]*\) ms to \([0-9]*\) ms.*$/\1 \2 \3/p' "$work/$1.log" | tail -n 1)
  awk -v name="$1" -v t=$((after - before)) -v x=$((xafter - xbefore)) -v hz="$ticks_per_second" \
      -v s="$seconds" -v goal="$2" -v frames="$frames" 'BEGIN {
        share = 100 * t / (hz * s)
        split(frames, f, " ")
        rate = (f[1] > 1 && f[3] > f[2]) ? sprintf("%.1f redraws/s", (f[1] - 1) * 1000 / (f[3] - f[2])) : "no redraws"
        printf "%-8s runtime %5.1f %% of a core (goal <= %s %%: %s), %s, X server %5.1f %%\n",
               name, share, goal, share <= goal ? "met" : "MISSED", rate, 100 * x / (hz * s)
      }'
}

say "CPU over $seconds s of one slide at $size (cores: $(nproc))"
measure still 2
measure clock 2
measure motion 60
measure gif 60
