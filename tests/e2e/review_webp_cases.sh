# shellcheck shell=bash
# End-to-end cases of animated WebP pictures: a WebP of three frames of
# different colours, made at run time by ffmpeg's libwebp encoder, plays in
# the runtime at its frames' delays and loops; the offline renderer shows the
# frame of the moment it is asked for. Sourced by run_e2e.sh.

# make_webp OUT LOOP SIZE TENTHS COLOUR...: an animated WebP of SIZE (WxH)
# whose frames are flat colours (#rrggbb), each lasting TENTHS x 100 ms
# (the encoder merges repeated pictures into one longer frame); LOOP is the
# play count, 0 for forever.
make_webp() {
  local out=$1 loop=$2 size=$3 tenths=$4 n=0 colour t
  shift 4
  rm -rf "$WORK/webp_frames"
  mkdir "$WORK/webp_frames"
  for colour in "$@"; do
    for ((t = 0; t < tenths; t++)); do
      n=$((n + 1))
      "$HELPER" picture "$WORK/webp_frames/f$n.png" "${size%x*}" "${size#*x}" "$colour" ||
        { echo "Bail out! e2e_helper picture failed"; exit 1; }
    done
  done
  ffmpeg -loglevel error -y -framerate 10 -i "$WORK/webp_frames/f%d.png" -c:v libwebp_anim -lossless 1 \
    -pix_fmt bgra -loop "$loop" "$out" || { echo "Bail out! ffmpeg could not make $out"; exit 1; }
}

# make_webp_package OUT TITLE SECONDS FILE...: the files as fitted items.
make_webp_package() {
  local out=$1 title=$2 seconds=$3 items="" file
  shift 3
  for file in "$@"; do items="$items${items:+, }{\"file\": \"$file\", \"SizeMode\": 0}"; done
  cat >"$WORK/webp.json" <<JSON
{"header": {"BackColor": 8421504, "BackColor2": 8421504, "DefaultSeconds": $seconds, "DefaultExitESC": true},
 "texts": {"0": "$title"},
 "items": [$items]}
JSON
  "$SAVERKIT" pack "$WORK/webp.json" --runtime "$SAVER" -o "$out" >"$WORK/webp_pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/webp_pack.out"; exit 1; }
}

webp_centre_is() { [ "$("$HELPER" pixel 320 240 2>/dev/null)" = "$1" ]; }

# Red, green and blue for 600 ms each, looping: the centre of the fitted
# picture is seen in each colour in turn, and red again.
test_animated_webp_plays_in_the_runtime() {
  local name="an animated WebP plays its frames in turn and loops"
  : >"$SAVER_DEBUG_LOG"
  make_webp "$WORK/anim.webp" 0 64x48 6 '#ff0000' '#00ff00' '#0000ff'
  make_webp_package "$WORK/webp.scr" WebpShow 30 anim.webp
  start webp "$WORK/webp.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window WebpShow || { fail "$name" "no window"; kill "$pid"; return; }
  local colour
  for colour in '#ff0000' '#00ff00' '#0000ff' '#ff0000' '#00ff00'; do
    wait_for 5 webp_centre_is "$colour" || { fail "$name" "never showed $colour in turn"; kill "$pid"; return; }
  done
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  trace_has_prefix "Picture skipped" && { fail "$name" "$(grep 'Picture skipped' "$SAVER_DEBUG_LOG")"; return; }
  trace_has "Item 0 shown on screen 0" || { fail "$name" "the item was not shown"; return; }
  pass "$name"
}

# webp_render_is AT '#rrggbb': saverkit render --at AT shows mostly that colour.
webp_render_is() {
  "$SAVERKIT" render "$WORK/render.scr" --item 0 --size 64x48 --seed 1 --at "$1" -o "$WORK/render.png" \
    >"$WORK/render.out" 2>&1 || return 1
  local count
  count=$("$HELPER" near "$WORK/render.png" "$2" 8) || return 1
  [ "$count" -ge 2000 ]
}

# 100 ms of red, 300 of green, 200 of blue (repeated pictures merge into one
# longer frame); played once, it stays on blue.
test_render_shows_the_frame_of_the_moment() {
  local name="saverkit render --at shows the animated WebP's frame of that moment"
  make_webp "$WORK/render.webp" 1 64x48 1 '#ff0000' '#00ff00' '#00ff00' '#00ff00' '#0000ff' '#0000ff'
  make_webp_package "$WORK/render.scr" WebpRender 30 render.webp
  local at colour
  for at in 0:'#ff0000' 99:'#ff0000' 100:'#00ff00' 399:'#00ff00' 400:'#0000ff' 5000:'#0000ff'; do
    colour=${at#*:}
    webp_render_is "${at%%:*}" "$colour" ||
      { fail "$name" "at ${at%%:*} ms not $colour: $(cat "$WORK/render.out")"; return; }
  done
  pass "$name"
}

# An animated WebP cut in its last frame is skipped with one trace line
# and nothing on standard error; the good one after it is shown and animates.
test_cut_webp_is_skipped() {
  local name="a cut animated WebP is skipped with one trace line and the show goes on"
  : >"$SAVER_DEBUG_LOG"
  head -c $(($(stat -c %s "$WORK/anim.webp") - 20)) "$WORK/anim.webp" >"$WORK/cut.webp"
  make_webp_package "$WORK/cut.scr" WebpCut 2 cut.webp anim.webp
  start cut "$WORK/cut.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window WebpCut || { fail "$name" "no window"; kill "$pid"; return; }
  wait_for 20 trace_has "Item 1 shown on screen 0" || { fail "$name" "the good picture was not reached"; kill "$pid"; return; }
  wait_for 5 webp_centre_is '#00ff00' || { fail "$name" "the good picture does not animate"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local why
  why=$(first_item_skipped_quietly "$WORK/cut.out") || { fail "$name" "$why"; return; }
  pass "$name"
}

test_animated_webp_plays_in_the_runtime
test_render_shows_the_frame_of_the_moment
test_cut_webp_is_skipped
