# shellcheck shell=bash
# Video and Flash items end to end: real libmpv (null audio) into PanelDisplay under
# Xvfb. Sourced by run_e2e.sh after the other cases; the clip is made here
# with ffmpeg, so nothing binary is kept in the tree.

export SAVER_AUDIO_OUTPUT=null
VIDEO_TEMP="$XDG_RUNTIME_DIR/saverkit/SSIMG.mp4"

# A 160x120 clip of 4 s whose frame counter changes with every frame.
make_clip() {
  ffmpeg -v error -f lavfi -i "testsrc=size=160x120:rate=25" -t 4 -c:v mpeg4 -q:v 5 -pix_fmt yuv420p -y "$1"
}

# make_video_package OUT NAME ITEMS_JSON
make_video_package() {
  cat >"$WORK/video.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 5, "DefaultExitESC": true},
 "texts": {"0": "$2"},
 "items": $3}
JSON
  "$SAVERKIT" pack "$WORK/video.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

# The panel of a 160x120 video in mode 2 on the 640x480 screen: 161x121 at (240, 180).
PANEL_LEFT=240 PANEL_TOP=180 PANEL_RIGHT=400 PANEL_BOTTOM=300

# inside_panel WxH+X+Y: the rectangle lies within the panel.
inside_panel() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  [ "$x" -ge "$PANEL_LEFT" ] && [ "$y" -ge "$PANEL_TOP" ] &&
    [ $((x + w - 1)) -le "$PANEL_RIGHT" ] && [ $((y + h - 1)) -le "$PANEL_BOTTOM" ]
}

# The saver has painted its blue background and the panel shows the video
# (the screen may still hold what an earlier case left there).
video_shown() { pixel_is 100 100 '#0000ff' && ! pixel_is 320 240 '#0000ff'; }

# frames_move: two shots a moment apart differ, and only inside the panel; WHY when not.
frames_move() {
  WHY=""
  "$HELPER" shot "$WORK/video_a.png" || { WHY="no shot"; return 1; }
  sleep 0.4
  "$HELPER" shot "$WORK/video_b.png" || { WHY="no shot"; return 1; }
  local changed
  changed=$("$HELPER" changed "$WORK/video_a.png" "$WORK/video_b.png")
  # Shots that straddle the video's end see the next slide come in: not a verdict.
  trace_has "Video: ended successful" && [ "$(trace_count "Video: playing SSIMG.mp4")" -le 1 ] &&
    { WHY="the video ended between the shots (a slow machine)"; return 1; }
  [ "$changed" != none ] || { WHY="the picture stands still"; return 1; }
  inside_panel "$changed" || { WHY="changes at $changed, outside the panel"; return 1; }
}

# stop_show PID WINDOW NAME: Esc ends the show, which removes the video's file.
stop_show() {
  xdotool windowfocus --sync "$2" key Escape
  wait_exit "$1" 10 || { fail "$3" "still running after Esc"; return 1; }
  [ "$EXIT_CODE" = 0 ] || { fail "$3" "exit code $EXIT_CODE"; return 1; }
  [ ! -e "$VIDEO_TEMP" ] || { fail "$3" "the video's temporary file is left"; return 1; }
}

test_video_then_picture() {
  local name="a video item plays inside its panel, then the next picture follows"
  : >"$SAVER_DEBUG_LOG"
  start videos "$WORK/videos.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Videos" || { fail "$name" "no window named Videos"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Video: playing SSIMG.mp4" || { fail "$name" "no trace of the video"; kill "$pid"; return; }
  wait_for 10 video_shown || { fail "$name" "no picture in the panel over the background"; kill "$pid"; return; }
  frames_move || { fail "$name" "$WHY"; kill "$pid"; return; }
  wait_for 10 trace_has "Video: ended successful" || { fail "$name" "the video did not end"; kill "$pid"; return; }
  wait_for 5 pixel_is 320 240 '#ff0000' || { fail "$name" "the picture did not follow"; kill "$pid"; return; }
  [ ! -e "$VIDEO_TEMP" ] || { fail "$name" "the file was not deleted after the video"; kill "$pid"; return; }
  stop_show "$pid" "$window" "$name" || return
  pass "$name"
}

test_single_video_loops() {
  local name="a single video item plays again and again"
  : >"$SAVER_DEBUG_LOG"
  start loop "$WORK/loop.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Loop" || { fail "$name" "no window named Loop"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 15 count_above "Video: playing SSIMG.mp4" 1 || { fail "$name" "not played a second time"; kill "$pid"; return; }
  trace_has "Video: ended successful" || { fail "$name" "no successful end before the replay"; kill "$pid"; return; }
  wait_for 5 video_shown || { fail "$name" "no picture after the replay"; kill "$pid"; return; }
  frames_move || { fail "$name" "after the replay: $WHY"; kill "$pid"; return; }
  stop_show "$pid" "$window" "$name" || return
  pass "$name"
}

test_corrupt_video() {
  local name="a corrupt video moves the show to the next item at once"
  : >"$SAVER_DEBUG_LOG"
  start corrupt "$WORK/corrupt.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Corrupt" || { fail "$name" "no window named Corrupt"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Video: ended failed" || { fail "$name" "no failed end"; kill "$pid"; return; }
  wait_for 3 pixel_is 320 240 '#ff0000' || { fail "$name" "the picture did not follow"; kill "$pid"; return; }
  stop_show "$pid" "$window" "$name" || return
  pass "$name"
}

# No Flash player exists: a watched Flash item (Duration -1) is a movie that
# never plays, so the next item follows within the watch's 100 ms although
# the slide time is a minute; its 550x400 stage gets a 551x401 black panel.
test_flash_item() {
  local name="a watched Flash item without a player gives way to the next item at once"
  : >"$SAVER_DEBUG_LOG"
  start flash "$WORK/flash.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Flash" || { fail "$name" "no window named Flash"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Item 0 shown as a Flash movie" || { fail "$name" "the movie was not shown"; kill "$pid"; return; }
  trace_has "Flash: showing item 0, 550 x 400" || { fail "$name" "no stage size in the trace"; kill "$pid"; return; }
  wait_for 5 pixel_is 320 240 '#ff0000' || { fail "$name" "the picture did not follow"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

# An uncompressed SWF header: Nbits 15, Xmax 11000 and Ymax 8000 twips.
printf 'FWS\x0a\x15\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00\x00\x18\x01\x00' >"$WORK/stage.swf"
cat >"$WORK/flash.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true},
 "texts": {"0": "Flash"},
 "items": [{"file": "stage.swf", "SizeMode": 2, "Duration": -1}, {"file": "red.png"}]}
JSON
"$SAVERKIT" pack "$WORK/flash.json" --runtime "$SAVER" -o "$WORK/flash.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
test_flash_item

if make_clip "$WORK/clip.mp4" 2>"$WORK/ffmpeg.out"; then
  head -c 65536 /dev/urandom >"$WORK/broken.mp4"
  make_video_package "$WORK/videos.scr" Videos '[{"file": "clip.mp4", "SizeMode": 2}, {"file": "red.png"}]'
  make_video_package "$WORK/loop.scr" Loop '[{"file": "clip.mp4", "SizeMode": 2}]'
  make_video_package "$WORK/corrupt.scr" Corrupt '[{"file": "broken.mp4"}, {"file": "red.png"}]'
  test_video_then_picture
  test_single_video_loops
  test_corrupt_video
else
  fail "video items" "ffmpeg could not make the clip: $(head -c 300 "$WORK/ffmpeg.out")"
fi
