#!/usr/bin/env bash
# Packing a folder of photos against copying it: `saverkit pack --pictures`
# on COUNT photos, and `cp -r` of the same folder, in one run; prints each
# time's median of three and their ratio (the goal: at most 2).
#   pack_vs_cp.sh SAVERKIT RUNTIME [COUNT]
set -euo pipefail
saverkit=$1
runtime=$2
count=${3:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"
# One real photo-sized JPEG (a test pattern, about 300 KB), copied COUNT times.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1600x1200 -frames:v 1 -q:v 3 "$work/one.jpg"
for i in $(seq 1 "$count"); do cp "$work/one.jpg" "$work/photos/photo$i.jpg"; done
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
cp_times=() pack_times=()
for round in 1 2 3; do
  rm -rf "$work/copy" "$work/out.scr"
  start=$(now_ms); cp -r "$work/photos" "$work/copy"; cp_times+=($(( $(now_ms) - start )))
  start=$(now_ms)
  "$saverkit" pack --pictures "$work/photos" -o "$work/out.scr" --runtime "$runtime" 2>/dev/null
  pack_times+=($(( $(now_ms) - start )))
done
runtime_bytes=$(stat -c %s "$runtime")
cp_ms=$(median "${cp_times[@]}")
pack_ms=$(median "${pack_times[@]}")
echo "photos: $count ($(du -sh "$work/photos" | cut -f1)), runtime $((runtime_bytes / 1024)) KiB"
echo "cp -r: ${cp_ms} ms, pack --pictures: ${pack_ms} ms, ratio pack/cp: $(awk -v p="$pack_ms" -v c="$cp_ms" 'BEGIN { printf "%.2f", p / (c > 0 ? c : 1) }')"
