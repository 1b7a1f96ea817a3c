#!/usr/bin/env bash
# Compares the runtime with two slide shows of Debian side by side: CPU (a
# share of one core), peak memory and frames per second over a show of 8
# JPEGs (four 6000 x 4000, four 1920 x 1080), one picture every 3 s (the
# runtime's transitions last 2 s), each program alone on its own Xvfb screen.
#
#   scripts/peer_compare.sh [--build DIR] [--size WxH] [--seconds N]
#
# Programs: this runtime with transitions and slow zoom/pan, the same with
# hard cuts and no zoom/pan, then transitions without and hard cuts with
# zoom/pan (so what each costs can be told apart), glslideshow of
# XScreenSaver (fade and pan/zoom, software OpenGL) and feh -D 3 (cuts). The
# peers are installed from Debian for the measurement only. DIR holds the
# runtime and saverkit (default: the release preset's folder, built first).
# Defaults: 1920x1080, 60 s.
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=""
size=1920x1080
seconds=60
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift ;;
    --size) size=${2:?--size needs WxH}; shift ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    -h|--help) sed -n '2,15s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "--size needs WxH"
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 5 ]] || die "--seconds needs a whole number of seconds, 5 or more"

# The peers and the picture maker, for this measurement only.
SAVERKIT_PACKAGES=(xscreensaver-gl feh ffmpeg gcc xvfb xdotool x11-utils)
ensure_packages
glslideshow=/usr/libexec/xscreensaver/glslideshow
[[ -x $glslideshow ]] || glslideshow=$(command -v glslideshow || true)
[[ -x $glslideshow ]] || die "glslideshow not found after installing xscreensaver-gl"
find_runtime_programs "$build"
open_work_dir peers

say "Making 8 pictures"
mkdir -p "$work/pictures"
patterns=(testsrc2 mandelbrot rgbtestsrc smptehdbars)
for i in 0 1 2 3; do
  ffmpeg -loglevel error -f lavfi -i "${patterns[$i]}=size=6000x4000:rate=1" -frames:v 1 -q:v 3 \
    "$work/pictures/big$i.jpg"
  ffmpeg -loglevel error -f lavfi -i "${patterns[$i]}=size=1920x1080:rate=1" -frames:v 1 -q:v 3 \
    "$work/pictures/hd$i.jpg"
done
gcc -shared -fPIC -O2 -o "$work/swap_counter.so" "$(dirname "${BASH_SOURCE[0]}")/lib/swap_counter.c" -ldl

# The runtime's two shows: the same pictures, every effect family or hard cuts.
items=""
for f in big0 hd0 big1 hd1 big2 hd2 big3 hd3; do items+="${items:+, }{\"file\": \"pictures/$f.jpg\"}"; done
pack() {  # pack NAME ZOOM EFFECTS
  cat >"$work/$1.json" <<JSON
{"header": {"DefaultSeconds": 3, "DefaultEffectSpeed": 7, "SlideZoomPan": $2, "DefaultStretch": 0,
            "DefaultExitESC": true},
 "texts": {"0": "$1", "17": "$3"},
 "items": [$items]}
JSON
  "$saverkit" pack "$work/$1.json" --runtime "$runtime" -o "$work/$1.scr" >/dev/null
}
pack transitions true '\u0073\u0001\u0017\u0005\u0067'
pack cuts false ''
pack transitions-still false '\u0073\u0001\u0017\u0005\u0067'
pack cuts-zoompan true ''

export XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config"
# glslideshow takes its pictures from the folder its settings name.
cat >"$HOME/.xscreensaver" <<SETTINGS
imageDirectory: $work/pictures
grabDesktopImages: False
grabVideoFrames: False
chooseRandomImages: True
SETTINGS
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
results=()

# run NAME FPS_SOURCE COMMAND...: runs the program for the measured time on
# a fresh screen and keeps its line of the table.
run() {
  local name=$1 fps_source=$2
  shift 2
  # The files of the run are named after it, with letters and digits only.
  local file=$work/${name//[^A-Za-z0-9]/_}
  start_xvfb "${size}x24"
  : >"$file.log"
  : >"$file.swaps"
  # An OpenGL peer counts its frames through the preloaded swap counter.
  local preload=""
  [[ $fps_source == swaps ]] && preload="$work/swap_counter.so"
  SAVER_DEBUG_LOG="$file.log" QT_QPA_PLATFORM=xcb SWAP_COUNT_FILE="$file.swaps" LD_PRELOAD="$preload" "$@" \
    >"$file.out" 2>&1 &
  saver_pid=$!
  sleep "$seconds"
  kill -0 "$saver_pid" 2>/dev/null || die "$name ended early: $(tail -n 5 "$file.out")"
  local ticks peak
  ticks=$(cpu_ticks "$saver_pid")
  peak=$(peak_kib "$saver_pid")
  # The runtime ends on Esc and writes its last trace lines.
  [[ $fps_source == runtime ]] && xdotool key Escape && sleep 2
  stop_process "$saver_pid" 5
  saver_pid=""
  stop_xvfb
  local fps="-"
  case $fps_source in
    runtime)
      # Frames of the transitions while they run; redraws of the slow motion.
      fps=$(awk '/^Transition presented/ {f += $3; t += $6}
                 /GifTimer drew/ {split($0, w, " "); for (i = 1; i <= NF; i++) {
                   if ($i == "drew") g = $(i + 1); if ($i == "from") a = $(i + 1); if ($i == "to") b = $(i + 1) } }
                 END {printf "transitions %s, redraws %s", (t > 0 ? sprintf("%.0f", f * 1000 / t) : "-"),
                             (b > a ? sprintf("%.0f", (g - 1) * 1000 / (b - a)) : "-")}' "$file.log")
      ;;
    swaps)
      fps=$(awk '{ if ($3 > $2) printf "%.1f", ($1 - 1) * 1000 / ($3 - $2) }' "$file.swaps")
      ;;
  esac
  local stall
  stall=$(sed -n 's/^Longest user-interface stall: \([0-9]*\) ms$/\1 ms/p' "$file.log" | tail -n 1)
  results+=("$(awk -v n="$name" -v t="$ticks" -v hz="$ticks_per_second" -v s="$seconds" -v p="$peak" \
    -v f="$fps" -v st="${stall:--}" \
    'BEGIN { printf "| %-22s | %5.1f %% | %5.0f MiB | %-32s | %-8s |", n, 100 * t / (hz * s), p / 1024, f, st }')")
}

run "runtime transitions" runtime "$work/transitions.scr" /s
run "runtime hard cuts" runtime "$work/cuts.scr" /s
run "transitions, no zoom/pan" runtime "$work/transitions-still.scr" /s
run "hard cuts + zoom/pan" runtime "$work/cuts-zoompan.scr" /s
run "glslideshow" swaps "$glslideshow" -root -duration 3 -fps
run "feh -D 3" none feh -D 3 -F -Z --hide-pointer "$work/pictures"

say "$seconds s at $size, $(nproc) cores"
printf '| %-22s | %-7s | %-9s | %-32s | %-8s |\n' program CPU "peak mem" "frames/s" "UI stall"
printf '|%s|%s|%s|%s|%s|\n' "------------------------" "---------" "-----------" "----------------------------------" "----------"
printf '%s\n' "${results[@]}"
