# shellcheck shell=bash
# End-to-end cases of phone and browser photos: HEIC, AVIF and JPEG XL made
# at run time by the formats' own encoders, each shown full screen at the right
# place and turn, with alpha over the background, and each damaged copy
# skipped with one trace line while the show goes on. Sourced by run_e2e.sh.

# make_heif_png OUT WIDTH HEIGHT ALPHA TURN: a PNG of four quadrants (red top
# left, green top right, blue bottom left, white bottom right) as shown; with
# ALPHA 1 the left half is transparent; TURN 1 stores it turned a quarter
# clockwise, so that a quarter turn back (anti-clockwise) shows it upright.
make_heif_png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
out, w, h, alpha, turn = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1", sys.argv[5] == "1"
def shown(x, y):
    right, bottom = x >= w // 2, y >= h // 2
    rgb = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)][bottom * 2 + right]
    return rgb + ((0 if not right else 255,) if alpha else ())
sw, sh = (h, w) if turn else (w, h)
rows = bytearray()
for sy in range(sh):
    rows.append(0)
    for sx in range(sw):
        # turned clockwise, the shown (x, y) is stored at (h - 1 - y, x)
        rows += bytes(shown(sy, h - 1 - sx) if turn else shown(sx, sy))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
ihdr = struct.pack(">IIBBBBB", sw, sh, 8, 6 if alpha else 2, 0, 0, 0)
open(out, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))
PY
}

make_heif_package() {
  local out=$1 title=$2 seconds=$3 items="" file
  shift 3
  for file in "$@"; do items="$items${items:+, }{\"file\": \"$file\", \"SizeMode\": 1}"; done
  cat >"$WORK/heif.json" <<JSON
{"header": {"BackColor": 8421504, "BackColor2": 8421504, "DefaultSeconds": $seconds, "DefaultExitESC": true},
 "texts": {"0": "$title"},
 "items": [$items]}
JSON
  "$SAVERKIT" pack "$WORK/heif.json" --runtime "$SAVER" -o "$out" >"$WORK/heif_pack.out" 2>&1
}

# heif_near X Y '#rrggbb': the screen's pixel within 40 of the colour in every channel.
heif_near() {
  local got want=$3
  got=$("$HELPER" pixel "$1" "$2" 2>/dev/null) || return 1
  [ "${#got}" = 7 ] || return 1
  local i a b
  for i in 1 3 5; do
    a=$((16#${got:$i:2})) b=$((16#${want:$i:2}))
    [ $(( a > b ? a - b : b - a )) -le 40 ] || return 1
  done
}

# heif_shows_quadrants LEFT_TOP LEFT_BOTTOM: the four quadrants on the 640 x 480 screen.
heif_shows_quadrants() {
  heif_near 160 120 "$1" && heif_near 480 120 '#00ff00' && heif_near 160 360 "$2" && heif_near 480 360 '#ffffff'
}

heif_encode() {  # heif_encode FORMAT IN OUT [ARGS...]
  local format=$1 in=$2 out=$3
  shift 3
  case $format in
    heic) heif-enc -q 95 "$@" -o "$out" "$in" ;;
    avif) avifenc -s 10 -y 444 --min 0 --max 4 "$@" "$in" "$out" ;;
    jxl) cjxl -d 0.5 -e 3 "$@" "$in" "$out" ;;
  esac >/dev/null 2>&1
}

make_heif_png "$WORK/heif_plain.png" 63 47 0 0
make_heif_png "$WORK/heif_alpha.png" 64 48 1 0
make_heif_png "$WORK/heif_turned.png" 64 48 0 1
# Larger than the screen, so that it is reduced row by row as it decodes.
make_heif_png "$WORK/heif_large.png" 1283 961 0 0
for format in heic avif jxl; do
  heif_encode "$format" "$WORK/heif_plain.png" "$WORK/plain.$format"
  heif_encode "$format" "$WORK/heif_alpha.png" "$WORK/alpha.$format"
  head -c 200 "$WORK/plain.$format" >"$WORK/cut.$format"
done
heif_encode heic "$WORK/heif_plain.png" "$WORK/deep.heic" -b 10
heif_encode avif "$WORK/heif_plain.png" "$WORK/deep.avif" -d 10
heif_encode avif "$WORK/heif_turned.png" "$WORK/turned.avif" --irot 1
heif_encode heic "$WORK/heif_large.png" "$WORK/large.heic"

test_heif_pictures_shown() {
  local format case file left_top left_bottom pid
  for case in plain alpha deep turned large; do
    for format in heic avif jxl; do
      file=$case.$format
      [ -f "$WORK/$file" ] || continue
      local name="a $case $format picture fills the screen upright"
      : >"$SAVER_DEBUG_LOG"
      left_top='#ff0000' left_bottom='#0000ff'
      [ "$case" = alpha ] && left_top='#808080' left_bottom='#808080'
      make_heif_package "$WORK/heif.scr" "Heif$case$format" 30 "$file" || { fail "$name" "pack failed"; continue; }
      start "heif_$case$format" "$WORK/heif.scr" /s
      pid=$LAST_PID
      wait_for 10 find_window "Heif$case$format" || { fail "$name" "no window"; kill "$pid"; continue; }
      if ! wait_for 10 heif_shows_quadrants "$left_top" "$left_bottom"; then
        fail "$name" "screen at the quadrants: $("$HELPER" pixel 160 120) $("$HELPER" pixel 480 120) $("$HELPER" pixel 160 360) $("$HELPER" pixel 480 360)"
        kill "$pid"
        continue
      fi
      xdotool key Escape
      wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; continue; }
      pass "$name"
    done
  done
}

test_damaged_heif_pictures_skipped() {
  local name="cut-off HEIC, AVIF and JPEG XL pictures are skipped with one trace line each, the show goes on"
  : >"$SAVER_DEBUG_LOG"
  make_heif_package "$WORK/heif_cut.scr" HeifCut 1 cut.heic cut.avif cut.jxl plain.heic || { fail "$name" "pack failed"; return; }
  start heif_cut "$WORK/heif_cut.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window HeifCut || { fail "$name" "no window"; kill "$pid"; return; }
  wait_for 20 trace_has "Item 3 shown on screen 0" || { fail "$name" "the good picture was not reached"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local item count
  for item in 0 1 2; do
    count=$(grep -c "^Item $item not shown: item $item cannot be decoded$" "$SAVER_DEBUG_LOG")
    [ "$count" -ge 1 ] || { fail "$name" "no trace line for item $item"; return; }
  done
  pass "$name"
}

# A phone photo, 4032 x 3024 as HEIC, follows a small picture in 2-second
# slides: it is prepared ahead like any other, so the slide change to it keeps
# the user-interface thread free. HEIF_STALL_MS overrides the limit. In a
# sanitizer build the photo takes longer to prepare than its 2-second slide,
# and the change waits for the rest (about 500 ms measured), so 1000 ms is
# allowed there.
heif_first_shown_again() { [ "$(grep -c '^Item 0 shown on screen 0' "$SAVER_DEBUG_LOG")" -ge 2 ]; }

test_phone_heic_slide_change_does_not_stall() {
  local name="a slide change to a 4032 x 3024 HEIC keeps the user-interface thread free"
  python3 - "$WORK/heif_phone.png" <<'PY' || { fail "$name" "no photo"; return; }
import os, struct, sys, zlib
w, h = 4032, 3024
rows = []
for y in range(h):
    # grain around a gradient down the picture, a different tone per channel
    base = 40 + 160 * y // h
    table = bytes(min(255, base + (b & 31)) for b in range(256))
    rows.append(b"\0" + os.urandom(3 * w).translate(table))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 1)) + chunk(b"IEND", b""))
PY
  heif-enc -q 80 -o "$WORK/phone.heic" "$WORK/heif_phone.png" >/dev/null 2>&1 || { fail "$name" "heif-enc failed"; return; }
  : >"$SAVER_DEBUG_LOG"
  make_heif_package "$WORK/heif_phone.scr" HeifPhone 2 plain.heic phone.heic || { fail "$name" "pack failed"; return; }
  start heif_phone "$WORK/heif_phone.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window HeifPhone || { fail "$name" "no window"; kill "$pid"; return; }
  wait_for 20 trace_has "Item 1 shown on screen 0" || { fail "$name" "the photo was not shown"; kill "$pid"; return; }
  # Back to the first picture, so that both slide changes are in the figure.
  wait_for 10 heif_first_shown_again ||
    { fail "$name" "the show did not go on"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local stall limit=20
  ldd "$SAVER" 2>/dev/null | grep -q libasan && limit=1000
  limit=${HEIF_STALL_MS:-$limit}
  stall=$(sed -n 's/^Longest user-interface stall: \([0-9]*\) ms$/\1/p' "$SAVER_DEBUG_LOG" | tail -n 1)
  [ -n "$stall" ] || { fail "$name" "no trace of the longest stall"; return; }
  [ "$stall" -le "$limit" ] || { fail "$name" "the user-interface thread stalled $stall ms (limit $limit)"; return; }
  pass "$name (longest stall $stall ms)"
}

test_heif_pictures_shown
test_damaged_heif_pictures_skipped
test_phone_heic_slide_change_does_not_stall
