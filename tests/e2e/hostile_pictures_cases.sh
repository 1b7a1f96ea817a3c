# shellcheck shell=bash
# End-to-end cases of pictures that cost a lot: a long ordinary animation, a
# GIF with a huge canvas, a 100-megapixel PNG, and damaged pictures. Sourced
# by run_e2e.sh.

# make_pictures_gif OUT WIDTH HEIGHT FRAMES: a looping GIF whose frames fill
# the canvas, red and green by turns, 10 cs each.
make_pictures_gif() {
  python3 - "$@" <<'PY'
import struct, sys
out, width, height, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])

def lzw(index, count, min_size=2):
    # GIF LZW of `count` pixels of one palette index, packed into sub-blocks.
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {(i,): i for i in range(clear)}
    size, next_code, bits, nbits, out = min_size + 1, end + 1, 0, 0, bytearray()
    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF); bits >>= 8; nbits -= 8
    put(clear)
    run = (index,)
    for _ in range(count - 1):
        longer = run + (index,)
        if longer in table:
            run = longer
            continue
        put(table[run])
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            table = {(i,): i for i in range(clear)}
            size, next_code = min_size + 1, end + 1
        run = (index,)
    put(table[run]); put(end)
    if nbits: out.append(bits & 0xFF)
    blocks = bytearray([min_size])
    for at in range(0, len(out), 255):
        chunk = out[at:at + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")

data = [lzw(i, width * height) for i in (0, 1)]
gif = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0))
gif += bytes([255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0])
gif += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
for frame in range(frames):
    gif += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"
    gif += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + data[frame % 2]
gif += b"\x3b"
open(out, "wb").write(gif)
PY
}

# make_pictures_png OUT SIZE: an opaque magenta PNG of SIZE x SIZE, written a
# row at a time.
make_pictures_png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
out, size = sys.argv[1], int(sys.argv[2])
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
row = b"\0" + b"\xff\x00\xff" * size
packer = zlib.compressobj(9)
idat = bytearray()
for _ in range(size):
    idat += packer.compress(row)
idat += packer.flush()
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
    f.write(chunk(b"IDAT", bytes(idat)) + chunk(b"IEND", b""))
PY
}

# make_pictures_package OUT TITLE SECONDS FILE...: the files as items, fitted
# to the screen on a blue background.
make_pictures_package() {
  local out=$1 title=$2 seconds=$3 items="" file
  shift 3
  for file in "$@"; do items="$items${items:+, }{\"file\": \"$file\", \"SizeMode\": 0}"; done
  cat >"$WORK/pictures.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": $seconds, "DefaultExitESC": true},
 "texts": {"0": "$title"},
 "items": [$items]}
JSON
  "$SAVERKIT" pack "$WORK/pictures.json" --runtime "$SAVER" -o "$out" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

make_pictures_gif "$WORK/long.gif" 1280 720 150
make_pictures_gif "$WORK/full_hd.gif" 1920 1080 4
printf 'GIF89a\xff\xff\xa8\x02\x80\x00\x00\x00\x00\x00\xff\xff\xff' >"$WORK/wide.gif"
for x in 0 1; do
  printf '\x21\xf9\x04\x00\x0a\x00\x00\x00'
  printf "\\x2c\\x0$x\\x00\\x00\\x00\\x01\\x00\\x01\\x00\\x00\\x02\\x02\\x44\\x01\\x00"
done >>"$WORK/wide.gif"
printf '\x3b' >>"$WORK/wide.gif"
make_pictures_png "$WORK/huge.png" 10000
# A PNG cut in its picture data, and a GIF cut in its first frame.
head -c 300 "$WORK/huge.png" >"$WORK/cut.png"
head -c 2000 "$WORK/long.gif" >"$WORK/cut.gif"

# pictures_run PID TITLE: the show's window appears; false with $WHY when not.
pictures_run() {
  WHY=""
  wait_for 10 find_window "$2" || { WHY="no window named $2"; return 1; }
}

# pictures_close PID: Esc ends the show.
pictures_close() {
  xdotool key Escape
  wait_exit "$1" 10 || { WHY="still running after Esc"; return 1; }
}

peak_kb() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$1/status" 2>/dev/null; }

# The centre pixel of the fitted 1280 x 720 GIF is seen red and green.
saw_colour() { [ "$("$HELPER" pixel 320 240 2>/dev/null)" = "$1" ]; }

test_long_gif_animates() {
  local name="a 1280 x 720 GIF of 150 frames is shown and animates"
  : >"$SAVER_DEBUG_LOG"
  make_pictures_package "$WORK/long.scr" LongGif 30 long.gif
  start long "$WORK/long.scr" /s
  local pid=$LAST_PID
  pictures_run "$pid" LongGif || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 10 saw_colour '#ff0000' || { fail "$name" "no red frame"; kill "$pid"; return; }
  wait_for 5 saw_colour '#00ff00' || { fail "$name" "no green frame after the red one"; kill "$pid"; return; }
  wait_for 5 saw_colour '#ff0000' || { fail "$name" "no red frame after the green one"; kill "$pid"; return; }
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }
  trace_has_prefix "Picture skipped" && { fail "$name" "$(grep 'Picture skipped' "$SAVER_DEBUG_LOG")"; return; }
  pass "$name"
}

# A 1920 x 1080 GIF at 10 frames a second animates: its frames are made
# ready on a worker, so the steps leave the user-interface thread free.
# PICTURES_STALL_MS overrides the limit (a sanitizer build is slower).
test_full_hd_gif_animates_without_stalls() {
  local name="a 1920 x 1080 GIF animates and the user-interface thread does not stall"
  : >"$SAVER_DEBUG_LOG"
  make_pictures_package "$WORK/full_hd.scr" FullHdGif 30 full_hd.gif
  start full_hd "$WORK/full_hd.scr" /s
  local pid=$LAST_PID
  pictures_run "$pid" FullHdGif || { fail "$name" "$WHY"; kill "$pid"; return; }
  local turn
  for turn in 1 2; do
    wait_for 10 saw_colour '#ff0000' || { fail "$name" "no red frame ($turn)"; kill "$pid"; return; }
    wait_for 5 saw_colour '#00ff00' || { fail "$name" "no green frame after the red one ($turn)"; kill "$pid"; return; }
  done
  local peak
  peak=$(peak_kb "$pid")
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }
  trace_has_prefix "Animation skipped" && { fail "$name" "$(grep 'Animation skipped' "$SAVER_DEBUG_LOG")"; return; }
  local stall limit=${PICTURES_STALL_MS:-25}
  stall=$(sed -n 's/^Longest user-interface stall: \([0-9]*\) ms$/\1/p' "$SAVER_DEBUG_LOG" | tail -n 1)
  [ -n "$stall" ] || { fail "$name" "no trace of the longest stall"; return; }
  [ "$stall" -le "$limit" ] || { fail "$name" "the user-interface thread stalled $stall ms (limit $limit)"; return; }
  [ "${peak:-0}" -le $(( 600 * 1024 )) ] || { fail "$name" "peak $(( peak / 1024 )) MB"; return; }
  pass "$name (longest stall $stall ms, peak $(( peak / 1024 )) MB)"
}

# The wide GIF comes second, composed ahead on the preparation worker.
test_wide_gif_keeps_the_show_responsive() {
  local name="a GIF on a 65535 x 680 canvas is shown still and the show stays responsive"
  : >"$SAVER_DEBUG_LOG"
  "$HELPER" picture "$WORK/pictures_red.png" 200 100 '#ff0000' || { fail "$name" "no picture"; return; }
  make_pictures_package "$WORK/wide.scr" WideGif 1 pictures_red.png wide.gif
  start wide "$WORK/wide.scr" /s
  local pid=$LAST_PID
  pictures_run "$pid" WideGif || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 20 trace_has "Item 1 shown on screen 0" || { fail "$name" "the wide GIF was not shown"; kill "$pid"; return; }
  wait_for 10 trace_has "Item 0 shown on screen 0" || true
  local peak
  peak=$(peak_kb "$pid")
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }
  trace_has_prefix "Animation skipped: a GIF of 65535 x 680 with 2 frames" ||
    { fail "$name" "no trace of the still picture"; return; }
  local stall
  stall=$(sed -n 's/^Longest user-interface stall: \([0-9]*\) ms$/\1/p' "$SAVER_DEBUG_LOG" | tail -n 1)
  [ -n "$stall" ] || { fail "$name" "no trace of the longest stall"; return; }
  [ "$stall" -le 50 ] || { fail "$name" "the user-interface thread stalled $stall ms"; return; }
  [ "${peak:-0}" -le $(( 600 * 1024 )) ] || { fail "$name" "peak $(( peak / 1024 )) MB"; return; }
  pass "$name (longest stall $stall ms, peak $(( peak / 1024 )) MB)"
}

# The peak of the show with a small picture, then with the 10000 x 10000 one.
test_huge_png_is_reduced() {
  local name="a 10000 x 10000 PNG is shown reduced, within 300 MB of a small picture's peak"
  : >"$SAVER_DEBUG_LOG"
  make_pictures_package "$WORK/small.scr" SmallPng 30 pictures_red.png
  start small "$WORK/small.scr" /s
  local pid=$LAST_PID
  pictures_run "$pid" SmallPng || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 10 saw_colour '#ff0000' || { fail "$name" "the small picture is not shown"; kill "$pid"; return; }
  local ordinary
  ordinary=$(peak_kb "$pid")
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }

  : >"$SAVER_DEBUG_LOG"
  make_pictures_package "$WORK/huge.scr" HugePng 30 huge.png
  start huge "$WORK/huge.scr" /s
  pid=$LAST_PID
  pictures_run "$pid" HugePng || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 20 saw_colour '#ff00ff' || { fail "$name" "the huge picture is not shown"; kill "$pid"; return; }
  local peak
  peak=$(peak_kb "$pid")
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }
  [ -n "$ordinary" ] && [ -n "$peak" ] || { fail "$name" "no peak read"; return; }
  local grew=$(( (peak - ordinary) / 1024 ))
  [ "$grew" -le 300 ] || { fail "$name" "the peak grew by $grew MB over the small picture's"; return; }
  pass "$name (peak $(( ordinary / 1024 )) MB with a small picture, $(( peak / 1024 )) MB with the huge one)"
}

# What libpng and Qt's GIF reader say about damaged pictures goes to the trace.
test_damaged_pictures_are_quiet() {
  local name="damaged pictures write nothing on the runtime's standard error"
  : >"$SAVER_DEBUG_LOG"
  make_pictures_package "$WORK/damaged.scr" Damaged 1 cut.png cut.gif pictures_red.png
  start damaged "$WORK/damaged.scr" /s
  local pid=$LAST_PID
  pictures_run "$pid" Damaged || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 20 trace_has "Item 2 shown on screen 0" || { fail "$name" "the good picture was not reached"; kill "$pid"; return; }
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }
  local noise
  noise=$(grep -v 'XDG_RUNTIME_DIR' "$WORK/damaged.out")
  [ -z "$noise" ] || { fail "$name" "standard error: $(echo "$noise" | head -n 3)"; return; }
  pass "$name"
}

# The exit banner is read when the show closes; a damaged one is skipped quietly.
test_damaged_exit_banner_is_quiet() {
  local name="a damaged exit banner writes nothing on the runtime's standard error"
  : >"$SAVER_DEBUG_LOG"
  cat >"$WORK/banner.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 30, "DefaultExitESC": true},
 "texts": {"0": "Banner"},
 "items": [{"file": "pictures_red.png"}],
 "exitBanner": "cut.png"}
JSON
  "$SAVERKIT" pack "$WORK/banner.json" --runtime "$SAVER" -o "$WORK/banner.scr" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
  start banner "$WORK/banner.scr" /s
  local pid=$LAST_PID
  pictures_run "$pid" Banner || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 10 saw_colour '#ff0000' || { fail "$name" "the picture is not shown"; kill "$pid"; return; }
  pictures_close "$pid" || { fail "$name" "$WHY"; return; }
  trace_has "Displaying exit banner" || { fail "$name" "the exit banner was not tried"; return; }
  local noise
  noise=$(grep -v 'XDG_RUNTIME_DIR' "$WORK/banner.out")
  [ -z "$noise" ] || { fail "$name" "standard error: $(echo "$noise" | head -n 3)"; return; }
  pass "$name"
}

test_long_gif_animates
test_full_hd_gif_animates_without_stalls
test_wide_gif_keeps_the_show_responsive
test_huge_png_is_reduced
test_damaged_pictures_are_quiet
test_damaged_exit_banner_is_quiet
