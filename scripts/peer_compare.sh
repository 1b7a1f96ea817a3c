#!/usr/bin/env bash
# Compares the runtime with the slide shows of Debian side by side over a
# show of 8 JPEGs (four 6000 x 4000, four 1920 x 1080), one picture every
# 3 s, each program alone on its own Xvfb screen, it and its X server pinned
# to the same cores.
#
#   scripts/peer_compare.sh [--build DIR] [--sizes WxH,...] [--size WxH]
#                           [--seconds N] [--runs N] [--cores LIST]
#
# Programs: this runtime's crossfade show (the crossfade alone, 2000 ms fades)
# as it presents and with SAVER_PRESENT=qt (the Qt backing-store path), its
# hard cuts, glslideshow of XScreenSaver (fade and pan/zoom, software
# OpenGL), feh -D 3 (cuts), pqiv --fade (2 s crossfades) and mpv's picture
# show (--vo=x11). For each: the program's CPU (a share of one core) during
# transitions and overall, its X server's, peak memory (VmHWM of the program
# and its children), frames per second during transitions, and for the
# runtime the crossfade's duration, slide change latency and its longest
# user-interface stall (from its trace). The report gives every goal as a
# ratio, its median and spread over the runs, then one line per goal.
# The peers are installed from Debian for the measurement only. DIR holds the
# runtime and saverkit (default: the release preset's folder, built first).
# Defaults: --sizes 1920x1080,3840x2160, 60 s, 3 runs, cores 0,1.
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
measure="$(dirname "${BASH_SOURCE[0]}")/lib/peer_measure.py"

build=""
sizes=1920x1080,3840x2160
seconds=60
runs=3
cores=0,1
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift ;;
    --size|--sizes) sizes=${2:?$1 needs WxH}; shift ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --cores) cores=${2:?--cores needs a list such as 0,1}; shift ;;
    -h|--help) sed -n '2,22s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
IFS=, read -r -a size_list <<<"$sizes"
for size in "${size_list[@]}"; do
  [[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "--sizes needs WxH[,WxH...]"
done
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 10 ]] || die "--seconds needs a whole number of seconds, 10 or more"
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || die "--runs needs a whole number, 1 or more"
[[ $cores =~ ^[0-9]+([-,][0-9]+)*$ ]] || die "--cores needs a CPU list such as 0,1 or 2-3"

# The peers, the picture maker and the measuring tools, for this measurement
# only, with everything the runtime's build needs.
SAVERKIT_PACKAGES+=(xscreensaver-gl feh pqiv mpv ffmpeg gcc libc6-dev xvfb xdotool x11-utils python3 util-linux)
ensure_packages
glslideshow=/usr/libexec/xscreensaver/glslideshow
[[ -x $glslideshow ]] || glslideshow=$(command -v glslideshow || true)
[[ -x $glslideshow ]] || die "glslideshow not found after installing xscreensaver-gl"
taskset -c "$cores" true 2>/dev/null || die "cannot pin to cores $cores (this machine has $(nproc))"
find_runtime_programs "$build"
open_work_dir peers

# The sampler runs on the cores the measured programs do not use, when there are any.
other_cores=$(python3 -c '
import os, sys
used = set()
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    used.update(range(int(a), int(b or a) + 1))
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0) - used)))' "$cores")
sampler=(python3 "$measure")
[[ -n $other_cores ]] && sampler=(taskset -c "$other_cores" python3 "$measure")

say "Making 8 pictures"
mkdir -p "$work/pictures"
patterns=(testsrc2 mandelbrot rgbtestsrc smptehdbars)
for i in 0 1 2 3; do
  ffmpeg -loglevel error -f lavfi -i "${patterns[$i]}=size=6000x4000:rate=1" -frames:v 1 -q:v 3 \
    "$work/pictures/big$i.jpg"
  ffmpeg -loglevel error -f lavfi -i "${patterns[$i]}=size=1920x1080:rate=1" -frames:v 1 -q:v 3 \
    "$work/pictures/hd$i.jpg"
done
pictures=()
for f in big0 hd0 big1 hd1 big2 hd2 big3 hd3; do pictures+=("$work/pictures/$f.jpg"); done
gcc -shared -fPIC -O2 -o "$work/swap_counter.so" "$(dirname "${BASH_SOURCE[0]}")/lib/swap_counter.c" -ldl

# The runtime's two shows: the same pictures, the crossfade (effect 115) at
# speed 7 (2000 ms) or hard cuts; no zoom/pan.
items=""
for f in big0 hd0 big1 hd1 big2 hd2 big3 hd3; do items+="${items:+, }{\"file\": \"pictures/$f.jpg\"}"; done
pack() {  # pack NAME EFFECTS
  cat >"$work/$1.json" <<JSON
{"header": {"DefaultSeconds": 3, "DefaultEffectSpeed": 7, "SlideZoomPan": false, "DefaultStretch": 0,
            "DefaultExitESC": true},
 "texts": {"0": "$1", "17": "$2"},
 "items": [$items]}
JSON
  "$saverkit" pack "$work/$1.json" --runtime "$runtime" -o "$work/$1.scr" >/dev/null
}
pack crossfade '\u0073'
pack cuts ''

export XDG_RUNTIME_DIR="$work/xdg" HOME="$work" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XVFB_CORES=$cores
# glslideshow takes its pictures from the folder its settings name.
cat >"$HOME/.xscreensaver" <<SETTINGS
imageDirectory: $work/pictures
grabDesktopImages: False
grabVideoFrames: False
chooseRandomImages: True
SETTINGS
results=$work/results.tsv
: >"$results"

# run RUN SIZE NAME FPS_SOURCE COMMAND...: runs the program for the measured
# time on a fresh screen, pinned, and keeps its figures in the results.
run() {
  local round=$1 size=$2 name=$3 fps_source=$4
  shift 4
  # The files of the run are named after it, with letters and digits only.
  local file=$work/${round}_${size}_${name//[^A-Za-z0-9]/_}
  say "Run $round, $size: $name"
  start_xvfb "${size}x24"
  : >"$file.log"
  : >"$file.swaps"
  # An OpenGL peer counts its frames through the preloaded swap counter.
  local preload=""
  [[ $fps_source == swaps ]] && preload="$work/swap_counter.so"
  SAVER_DEBUG_LOG="$file.log" QT_QPA_PLATFORM=xcb SWAP_COUNT_FILE="$file.swaps" LD_PRELOAD="$preload" \
    taskset -c "$cores" "$@" >"$file.out" 2>&1 &
  saver_pid=$!
  local trace=()
  [[ $fps_source == runtime ]] && trace=(--trace "$file.log")
  "${sampler[@]}" sample --pid "$saver_pid" --server "$XVFB_PID" --seconds "$seconds" "${trace[@]}" >"$file.figures"
  kill -0 "$saver_pid" 2>/dev/null || die "$name ended early: $(tail -n 5 "$file.out")"
  # The runtime ends on Esc and writes its last trace lines.
  if [[ $fps_source == runtime ]]; then
    xdotool key Escape || true
    for _ in $(seq 1 50); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  stop_process "$saver_pid" 5
  saver_pid=""
  stop_xvfb
  case $fps_source in
    runtime) "${sampler[@]}" trace "$file.log" >>"$file.figures" ;;
    swaps) "${sampler[@]}" swaps "$file.swaps" >>"$file.figures" ;;
  esac
  awk -v r="$round" -v s="$size" -v n="$name" '{print r "\t" s "\t" n "\t" $1 "\t" $2}' "$file.figures" >>"$results"
}

for round in $(seq 1 "$runs"); do
  for size in "${size_list[@]}"; do
    run "$round" "$size" "crossfade shm" runtime "$work/crossfade.scr" /s
    run "$round" "$size" "crossfade qt" runtime env SAVER_PRESENT=qt "$work/crossfade.scr" /s
    run "$round" "$size" "hard cuts" runtime "$work/cuts.scr" /s
    run "$round" "$size" "glslideshow" swaps "$glslideshow" -root -duration 3 -fade 2
    run "$round" "$size" "feh -D 3" none feh -D 3 -F -Z --hide-pointer "${pictures[@]}"
    run "$round" "$size" "pqiv --fade" none pqiv -f -s -d 3 -t -i --fade --fade-duration=2 "${pictures[@]}"
    run "$round" "$size" "mpv" none mpv --vo=x11 --hwdec=no --fs --no-audio --no-osc --no-config \
      --image-display-duration=3 --loop-playlist "${pictures[@]}"
  done
done

say "$runs run(s) of $seconds s at $sizes, pinned to cores $cores of $(nproc)"
"${sampler[@]}" report "$results" "$sizes"
