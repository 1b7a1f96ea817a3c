# shellcheck shell=bash
# End-to-end cases of AVIF image sequences: a sequence of flat colours, made
# at run time by avifenc from pictures of different colours, plays in the
# runtime at its frames' durations and loops; one cut in its last frame is
# skipped; the offline renderer shows the frame of the moment it is asked
# for. Sourced by run_e2e.sh.

# make_avifseq OUT SIZE TENTHS:COLOUR...: an AVIF sequence of SIZE (WxH)
# whose frames are flat colours (#rrggbb), each lasting TENTHS x 100 ms.
make_avifseq() {
  local out=$1 size=$2 n=0 frame args=()
  shift 2
  rm -rf "$WORK/avif_frames"
  mkdir "$WORK/avif_frames"
  for frame in "$@"; do
    n=$((n + 1))
    "$HELPER" picture "$WORK/avif_frames/f$n.png" "${size%x*}" "${size#*x}" "${frame#*:}" ||
      { echo "Bail out! e2e_helper picture failed"; exit 1; }
    args+=(--duration "${frame%%:*}" "$WORK/avif_frames/f$n.png")
  done
  avifenc -l -s 10 --fps 10 "${args[@]}" "$out" >"$WORK/avifenc.out" 2>&1 ||
    { echo "Bail out! avifenc could not make $out"; cat "$WORK/avifenc.out"; exit 1; }
}

# make_avifseq_package OUT TITLE SECONDS FILE...: the files as fitted items.
make_avifseq_package() {
  local out=$1 title=$2 seconds=$3 items="" file
  shift 3
  for file in "$@"; do items="$items${items:+, }{\"file\": \"$file\", \"SizeMode\": 0}"; done
  cat >"$WORK/avifseq.json" <<JSON
{"header": {"BackColor": 8421504, "BackColor2": 8421504, "DefaultSeconds": $seconds, "DefaultExitESC": true},
 "texts": {"0": "$title"},
 "items": [$items]}
JSON
  "$SAVERKIT" pack "$WORK/avifseq.json" --runtime "$SAVER" -o "$out" >"$WORK/avifseq_pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/avifseq_pack.out"; exit 1; }
}

avifseq_centre_is() { [ "$("$HELPER" pixel 320 240 2>/dev/null)" = "$1" ]; }

# Red and green for 600 ms each, looping: the centre of the fitted picture is
# seen in each colour in turn, several times over.
test_avif_sequence_plays_in_the_runtime() {
  local name="an AVIF sequence plays its frames in turn and loops"
  : >"$SAVER_DEBUG_LOG"
  make_avifseq "$WORK/anim.avif" 64x48 6:'#ff0000' 6:'#00ff00'
  make_avifseq_package "$WORK/avifseq.scr" AvifSeqShow 30 anim.avif
  start avifseq "$WORK/avifseq.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window AvifSeqShow || { fail "$name" "no window"; kill "$pid"; return; }
  local colour
  for colour in '#ff0000' '#00ff00' '#ff0000' '#00ff00' '#ff0000'; do
    wait_for 5 avifseq_centre_is "$colour" || { fail "$name" "never showed $colour in turn"; kill "$pid"; return; }
  done
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  trace_has_prefix "Picture skipped" && { fail "$name" "$(grep 'Picture skipped' "$SAVER_DEBUG_LOG")"; return; }
  trace_has "Item 0 shown on screen 0" || { fail "$name" "the item was not shown"; return; }
  pass "$name"
}

# avifseq_render_is AT '#rrggbb': saverkit render --at AT shows mostly that colour.
avifseq_render_is() {
  "$SAVERKIT" render "$WORK/avifseq_render.scr" --item 0 --size 64x48 --seed 1 --at "$1" -o "$WORK/render.png" \
    >"$WORK/render.out" 2>&1 || return 1
  local count
  count=$("$HELPER" near "$WORK/render.png" "$2" 8) || return 1
  [ "$count" -ge 2000 ]
}

# 100 ms of red, 300 of green, 200 of blue, then red again (a sequence
# without an edit list loops).
test_render_shows_the_frame_of_the_moment() {
  local name="saverkit render --at shows the AVIF sequence's frame of that moment"
  make_avifseq "$WORK/render.avif" 64x48 1:'#ff0000' 3:'#00ff00' 2:'#0000ff'
  make_avifseq_package "$WORK/avifseq_render.scr" AvifSeqRender 30 render.avif
  local at colour
  for at in 0:'#ff0000' 99:'#ff0000' 100:'#00ff00' 399:'#00ff00' 400:'#0000ff' 599:'#0000ff' 600:'#ff0000' \
            700:'#00ff00'; do
    colour=${at#*:}
    avifseq_render_is "${at%%:*}" "$colour" ||
      { fail "$name" "at ${at%%:*} ms not $colour: $(cat "$WORK/render.out")"; return; }
  done
  pass "$name"
}

# An AVIF sequence cut in its last frame is skipped with one trace line and
# nothing on standard error; the good one after it is shown and animates.
test_cut_avif_sequence_is_skipped() {
  local name="a cut AVIF sequence is skipped with one trace line and the show goes on"
  : >"$SAVER_DEBUG_LOG"
  head -c $(($(stat -c %s "$WORK/anim.avif") - 20)) "$WORK/anim.avif" >"$WORK/cut.avif"
  make_avifseq_package "$WORK/avifseq_cut.scr" AvifSeqCut 2 cut.avif anim.avif
  start cut "$WORK/avifseq_cut.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window AvifSeqCut || { fail "$name" "no window"; kill "$pid"; return; }
  wait_for 20 trace_has "Item 1 shown on screen 0" || { fail "$name" "the good picture was not reached"; kill "$pid"; return; }
  wait_for 5 avifseq_centre_is '#00ff00' || { fail "$name" "the good picture does not animate"; kill "$pid"; return; }
  wait_for 5 avifseq_centre_is '#ff0000' || { fail "$name" "the good picture does not animate"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local why
  why=$(first_item_skipped_quietly "$WORK/cut.out") || { fail "$name" "$why"; return; }
  pass "$name"
}

test_avif_sequence_plays_in_the_runtime
test_render_shows_the_frame_of_the_moment
test_cut_avif_sequence_is_skipped
