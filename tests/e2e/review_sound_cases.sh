# shellcheck shell=bash
# Music and video items that must never hold up the window: short tracks that
# follow each other quickly, a first video that starts libmpv, a stretched
# video of another shape than the screen, a MIDI melody that ends with its
# last note. Real libmpv on its null audio output; the media are made here
# with ffmpeg. Sourced by run_e2e.sh; defines its cases and runs them.

export SAVER_AUDIO_OUTPUT=null

# The slowest the window's event loop was, from the trace written at the show's end.
longest_stall() { sed -n 's/^Longest user-interface stall: \([0-9]*\) ms$/\1/p' "$SAVER_DEBUG_LOG" | tail -n 1; }
count_of() { grep -cxF "$1" "$SAVER_DEBUG_LOG" 2>/dev/null; }
count_above() { [ "$(count_of "$1")" -gt "$2" ]; }

# pack_sound OUT JSON: a package from the manifest text JSON.
pack_sound() {
  printf '%s\n' "$2" >"$WORK/hostile_sound.json"
  "$SAVERKIT" pack "$WORK/hostile_sound.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

# finish_show PID WINDOW NAME: Esc ends the show; the stall is traced then.
finish_show() {
  xdotool windowfocus --sync "$2" key Escape
  wait_exit "$1" 10 || { fail "$3" "still running after Esc"; return 1; }
  [ "$EXIT_CODE" = 0 ] || { fail "$3" "exit code $EXIT_CODE"; return 1; }
  wait_for 2 trace_has_prefix "Longest user-interface stall: " || { fail "$3" "no stall in the trace"; return 1; }
}

# Three one-second tracks, repeated, under one still picture: each change of
# track must leave the window free.
test_short_tracks_never_stall() {
  local name="one-second tracks follow each other on time and never stall the window"
  : >"$SAVER_DEBUG_LOG"
  start shorttracks "$WORK/shorttracks.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "ShortTracks" || { fail "$name" "no window named ShortTracks"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Music: playing 0 SSSND.wav" || { fail "$name" "no music"; kill "$pid"; return; }
  local began
  began=$(now_ms)
  # Six more tracks: six seconds of music, give or take the starts.
  if ! wait_for 10 count_above "Music: 2 ended successful" 1; then
    fail "$name" "the tracks did not follow: $(grep -c 'ended successful' "$SAVER_DEBUG_LOG") ended"; kill "$pid"; return
  fi
  local took=$(( $(now_ms) - began ))
  finish_show "$pid" "$window" "$name" || return
  local stall
  stall=$(longest_stall)
  [ "$stall" -le 20 ] || { fail "$name" "the window stalled $stall ms (at most 20)"; return; }
  # Six one-second tracks: a stop that waits for the player adds up to seconds.
  [ "$took" -le 8500 ] || { fail "$name" "six one-second tracks took $took ms"; return; }
  pass "$name (longest stall $stall ms, six tracks in $took ms)"
}

# A picture, then the show's first video: starting libmpv must not stop the window.
test_first_video_never_stalls() {
  local name="the first video of the show starts without stalling the window"
  : >"$SAVER_DEBUG_LOG"
  start firstvideo "$WORK/firstvideo.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "FirstVideo" || { fail "$name" "no window named FirstVideo"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Video: playing SSIMG.mp4" || { fail "$name" "the video did not start"; kill "$pid"; return; }
  wait_for 10 trace_has "Video: ended successful" || { fail "$name" "the video did not end"; kill "$pid"; return; }
  finish_show "$pid" "$window" "$name" || return
  local stall
  stall=$(longest_stall)
  # A start that waits for libmpv stalls 200 ms and more; a slide preparation
  # started while the library is being loaded beside it, about 80.
  [ "$stall" -le "${FIRST_VIDEO_STALL_MS:-50}" ] ||
    { fail "$name" "the window stalled $stall ms (at most ${FIRST_VIDEO_STALL_MS:-50})"; return; }
  pass "$name (longest stall $stall ms)"
}

# A wide 160x60 clip stretched over the 640x480 screen: no black bars above
# and below it, the clip's colour reaches the screen's edges.
test_stretched_video_fills_the_screen() {
  local name="a stretched video fills the whole screen whatever its shape"
  : >"$SAVER_DEBUG_LOG"
  start stretch "$WORK/stretch.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Stretch" || { fail "$name" "no window named Stretch"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Video: playing SSIMG.mp4" || { fail "$name" "the video did not start"; kill "$pid"; return; }
  # The middle turns yellow once pictures come; the edges must then be yellow too.
  wait_for 10 pixel_near_yellow 320 240 || { fail "$name" "no picture in the middle"; kill "$pid"; return; }
  local x y
  for x in 2 320 637; do
    for y in 2 477; do
      pixel_near_yellow "$x" "$y" ||
        { fail "$name" "($x, $y) is $("$HELPER" pixel "$x" "$y"), not the video"; kill "$pid"; return; }
    done
  done
  finish_show "$pid" "$window" "$name" || return
  pass "$name"
}

# pixel_near_yellow X Y: the colour there is yellow, give or take the clip's colour conversion.
pixel_near_yellow() {
  local hex
  hex=$("$HELPER" pixel "$1" "$2" 2>/dev/null) || return 1
  local r=$((16#${hex:1:2})) g=$((16#${hex:3:2})) b=$((16#${hex:5:2}))
  [ "$r" -ge 200 ] && [ "$g" -ge 200 ] && [ "$b" -le 60 ]
}

# A MIDI melody of one second: the next track follows its last note, not
# seconds of rendered silence later.
test_midi_ends_with_its_notes() {
  local name="a MIDI melody ends with its last note"
  : >"$SAVER_DEBUG_LOG"
  start miditail "$WORK/miditail.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "MidiTail" || { fail "$name" "no window named MidiTail"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Music: playing 0 SSSND.mid" || { fail "$name" "the MIDI track did not start"; kill "$pid"; return; }
  local began
  began=$(now_ms)
  wait_for 10 trace_has "Music: 0 ended successful" || { fail "$name" "the MIDI track did not end"; kill "$pid"; return; }
  local took=$(( $(now_ms) - began ))
  finish_show "$pid" "$window" "$name" || return
  # One second of notes and their release; the untrimmed tail made it four.
  [ "$took" -le 2500 ] || { fail "$name" "the one-second melody played for $took ms"; return; }
  pass "$name (played for $took ms)"
}

STILL_SHOW='"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true'
if ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=1" -ac 1 -ar 22050 -y "$WORK/second.wav" 2>"$WORK/ffmpeg.out" &&
  ffmpeg -v error -f lavfi -i "color=c=yellow:size=160x60:rate=25" -t 3 -c:v mpeg4 -q:v 2 -pix_fmt yuv420p \
    -y "$WORK/wide.mp4" 2>>"$WORK/ffmpeg.out"; then
  pack_sound "$WORK/shorttracks.scr" "{\"header\": {$STILL_SHOW, \"DefaultLoop\": true},
    \"texts\": {\"0\": \"ShortTracks\"}, \"items\": [{\"file\": \"red.png\"}],
    \"music\": [{\"file\": \"second.wav\"}, {\"file\": \"second.wav\", \"compress\": true}, {\"file\": \"second.wav\"}]}"
  pack_sound "$WORK/firstvideo.scr" "{\"header\": {\"BackColor\": 16711680, \"BackColor2\": 16711680,
      \"DefaultSeconds\": 1, \"DefaultExitESC\": true},
    \"texts\": {\"0\": \"FirstVideo\"},
    \"items\": [{\"file\": \"red.png\"}, {\"file\": \"wide.mp4\", \"SizeMode\": 2}, {\"file\": \"yellow.png\"}]}"
  pack_sound "$WORK/stretch.scr" "{\"header\": {$STILL_SHOW}, \"texts\": {\"0\": \"Stretch\"},
    \"items\": [{\"file\": \"wide.mp4\", \"SizeMode\": 1}]}"
  # Middle C held for one second (96 ticks a beat at 120 beats a minute), then the track's end.
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x0d\x00\x90\x3c\x64\x81\x40\x80\x3c\x00\x00\xff\x2f\x00' \
    >"$WORK/second.mid"
  pack_sound "$WORK/miditail.scr" "{\"header\": {$STILL_SHOW}, \"texts\": {\"0\": \"MidiTail\"},
    \"items\": [{\"file\": \"red.png\"}], \"music\": [{\"file\": \"second.mid\"}, {\"file\": \"second.wav\"}]}"
  test_short_tracks_never_stall
  test_first_video_never_stalls
  test_stretched_video_fills_the_screen
  test_midi_ends_with_its_notes
else
  fail "sound and video media" "ffmpeg could not make them: $(head -c 300 "$WORK/ffmpeg.out")"
fi
