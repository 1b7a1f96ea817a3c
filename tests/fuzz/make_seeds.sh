#!/usr/bin/env bash
# Writes a small seed corpus for the package fuzzers: a few packages built by
# `saverkit pack` from manifests that touch every section, a settings file and
# a compressed block as the extraction fuzzer reads it.
# usage: make_seeds.sh SAVERKIT OUT_DIR
set -euo pipefail
saverkit=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'BM-preview' > "$work/p.bmp"
printf 'picture bytes picture bytes picture bytes' > "$work/a.jpg"
printf 'RIFF-sound' > "$work/s.wav"
printf 'logo' > "$work/l.png"
: > "$work/runtime"
cat > "$work/full.json" <<'JSON'
{"header": {"DefaultSeconds": 5, "AllowStandAlone": true, "RssFontName": "Verdana"},
 "texts": {"0": "Seed", "15": "Screen Saver\r\nClose=Zu\r\nA#13B=C", "17": [1, 2, 120], "19": "http://127.0.0.1/feed"},
 "items": [{"file": "a.jpg", "compress": true, "Caption": "one"}, {"file": "a.jpg", "compress": false}],
 "masks": [{"file": "l.png", "compress": true, "Format": 1}],
 "enterSounds": [{"file": "s.wav", "compress": false}],
 "music": [{"file": "s.wav", "compress": true}, {"file": "s.wav"}],
 "resources": {"o:clock:pos": {"int32": 3}, "o:clock:face": {"file": "l.png"}, "t": {"text": "x"}},
 "preview": "p.bmp", "banner": "p.bmp", "exitBanner": "l.png", "logo": "l.png", "backImage": "a.jpg"}
JSON
cat > "$work/empty.json" <<'JSON'
{}
JSON
"$saverkit" pack "$work/full.json" --runtime "$work/runtime" -o "$out/full.scr"
"$saverkit" pack "$work/empty.json" --runtime "$work/runtime" -o "$out/empty.scr"
# The settings file: a saver's key with values of both kinds and one update entry.
printf '[Software]\nSeed=str:x\n[Seed]\nSeconds=int:5\nStretch=int:1\nFontName=str:Verdana\n[Seed%%5CUpdates]\nurl0=str:http://127.0.0.1/a.jpg\nactive0=int:1\n' >"$out/settings.ini"
# Extraction: stored size 41, packed size 25, compressed, at 0, then the zlib stream.
printf '\x29\x00\x00\x00\x19\x00\x00\x00\x01\x00\x78\x9c\x2b\xc8\x4c\x2e\x29\x2d\x4a\x55\x48\xaa\x2c\x49\x2d\x56\x28\xc0\xcd\x03\x00\x51\x6a\x10\x0a' >"$out/block.z"
# GIF playback: a small looping animation of three one-pixel frames on a
# 4 x 4 screen, and the same frames on a 65535 x 680 screen (a file of a
# hundred bytes that asks for a huge canvas).
gif_frames() {
  local x
  for x in 0 1 2; do
    # graphic control (delay 10 cs), image descriptor 1 x 1 at (x, x), LZW data of one pixel
    printf '\x21\xf9\x04\x00\x0a\x00\x00\x00'
    printf "\\x2c\\x0$x\\x00\\x0$x\\x00\\x01\\x00\\x01\\x00\\x00"
    printf '\x02\x02\x44\x01\x00'
  done
}
gif_seed() {  # width and height as little-endian escapes
  printf "GIF89a$1$2\\x80\\x00\\x00"
  printf '\x00\x00\x00\xff\xff\xff'
  printf '\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
  gif_frames
  printf '\x3b'
}
gif_seed '\x04\x00' '\x04\x00' >"$out/small-animation.gif"
gif_seed '\xff\xff' '\xa8\x02' >"$out/wide-canvas.gif"
