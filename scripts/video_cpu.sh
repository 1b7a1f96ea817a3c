#!/usr/bin/env bash
# Measures what a video item costs the runtime against the mpv command
# playing the same file into a window of the same size, on the same private
# Xvfb screen in the same run: CPU time (user + system, from /proc/PID/stat)
# of each process, and of the X server, as a share of one core.
#
#   scripts/video_cpu.sh [--build DIR] [--size WxH] [--seconds N] [--rounds N]
#
# The clip (H.264, 30 frames a second, the screen's size) is made with
# ffmpeg; the saver shows it stretched over the whole screen. Goal: the
# runtime at most 1.5 times mpv's CPU. DIR holds the runtime and saverkit
# (default: the release preset's folder, built first).
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=""
size=1920x1080
seconds=10
rounds=2
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    --rounds) rounds=${2:?--rounds needs a number}; shift ;;
    -h|--help) sed -n '2,13s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "--size needs WxH"
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 2 ]] || die "--seconds needs a whole number of seconds, 2 or more"
[[ $rounds =~ ^[0-9]+$ && $rounds -ge 1 ]] || die "--rounds needs a number, 1 or more"
for program in ffmpeg mpv Xvfb; do
  command -v "$program" >/dev/null 2>&1 || die "$program is not installed (scripts/setup.sh installs it)"
done
if [[ -z $build ]]; then
  build_preset release saver saverkit
  build=$(preset_dir release)
fi
runtime=$(find_program_in "$build/src/shell" saver)
saverkit=$(find_program_in "$build/tools/saverkit" saverkit)
[[ -n $runtime && -n $saverkit ]] || die "no saver and saverkit programs under $build"

open_work_dir video-cpu

# Long enough that neither player reaches the end while it is measured.
say "Making a ${size} clip of $((seconds + 8)) s"
ffmpeg -v error -f lavfi -i "testsrc2=size=${size}:rate=30" -t $((seconds + 8)) \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -y "$work/clip.mp4"
cat >"$work/video.json" <<JSON
{"header": {"DefaultSeconds": 5, "DefaultStretch": 1, "DefaultExitESC": true},
 "texts": {"0": "video"},
 "items": [{"file": "clip.mp4"}]}
JSON
"$saverkit" pack "$work/video.json" --runtime "$runtime" -o "$work/video.scr" >/dev/null

start_xvfb "${size}x24"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" HOME="$work" SAVER_AUDIO_OUTPUT=null
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME COMMAND...: prints "PROCESS_SHARE X_SHARE" in % of a core.
measure() {
  local name=$1
  shift
  export SAVER_DEBUG_LOG="$work/$name.log"
  "$@" >"$work/$name.out" 2>&1 &
  saver_pid=$!
  sleep 3  # start-up and the first second of playing
  kill -0 "$saver_pid" 2>/dev/null || die "$name ended early: $(tail -n 5 "$work/$name.out")"
  local before xbefore after xafter
  before=$(cpu_ticks "$saver_pid")
  xbefore=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  after=$(cpu_ticks "$saver_pid")
  xafter=$(cpu_ticks "$XVFB_PID")
  # Esc ends the show properly, so the runtime traces the pictures it showed.
  [[ $name == saver* ]] && command -v xdotool >/dev/null 2>&1 && xdotool key Escape
  for _ in $(seq 1 50); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
  stop_process "$saver_pid" 5 || true  # its exit code is not what is measured
  saver_pid=""
  awk -v t=$((after - before)) -v x=$((xafter - xbefore)) -v hz="$ticks_per_second" -v s="$seconds" \
      'BEGIN { printf "%.1f %.1f\n", 100 * t / (hz * s), 100 * x / (hz * s) }'
}

width=${size%x*}
height=${size#*x}
say "CPU over $seconds s of a ${size} video, $rounds round(s) (cores: $(nproc))"
saver_total=0
mpv_total=0
for round in $(seq 1 "$rounds"); do
  read -r saver_cpu saver_x < <(measure "saver$round" "$work/video.scr" /s)
  pictures=$(sed -n 's/^Video: \([0-9]*\) pictures in \([0-9]*\) ms$/\1 \2/p' "$work/saver$round.log" | tail -n 1)
  # mpv's status line tells how many pictures it showed (decoded minus dropped) in how long.
  read -r mpv_cpu mpv_x < <(measure "mpv$round" mpv --no-config --ao=null --vo=x11 --hwdec=no \
    --no-border --geometry="${width}x${height}+0+0" --no-osc --no-input-default-bindings \
    --msg-level=all=no,statusline=status \
    --term-status-msg='mpv ${estimated-frame-number} ${frame-drop-count} ${=time-pos}' "$work/clip.mp4")
  mpv_pictures=$(tr '\r' '\n' <"$work/mpv$round.out" | sed -n 's/^.*mpv \([0-9]*\) \([0-9]*\) \([0-9.]*\).*$/\1 \2 \3/p' | tail -n 1)
  awk -v r="$round" -v s="$saver_cpu" -v sx="$saver_x" -v m="$mpv_cpu" -v mx="$mpv_x" -v p="$pictures" \
      -v q="$mpv_pictures" 'BEGIN {
    split(p, f, " ")
    rate = (f[2] > 0) ? sprintf("%.1f pictures/s", f[1] * 1000 / f[2]) : "pictures not traced"
    split(q, g, " ")
    mrate = (g[3] > 0) ? sprintf("%.1f pictures/s", (g[1] - g[2]) / g[3]) : "pictures not reported"
    printf "round %d: runtime %5.1f %% (%s), X server %5.1f %% | mpv %5.1f %% (%s), X server %5.1f %%\n",
           r, s, rate, sx, m, mrate, mx
  }'
  saver_total=$(awk -v a="$saver_total" -v b="$saver_cpu" 'BEGIN { print a + b }')
  mpv_total=$(awk -v a="$mpv_total" -v b="$mpv_cpu" 'BEGIN { print a + b }')
done
awk -v s="$saver_total" -v m="$mpv_total" 'BEGIN {
  ratio = (m > 0) ? s / m : 0
  printf "runtime / mpv CPU: %.2f (goal <= 1.5: %s)\n", ratio, (m > 0 && ratio <= 1.5) ? "met" : "MISSED"
}'
